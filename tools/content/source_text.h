// Reading the content's text sources line by line, with the place of each line for error messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zintaro::content {

struct SourceLine {
  int32_t number;  // from 1
  std::string text;  // without the line end or trailing blanks
};

// False when the file cannot be read.
bool ReadTextFile(const std::string& path, std::string& text);

// Splits text into lines, dropping "\r" and trailing blanks.
std::vector<SourceLine> SplitLines(std::string_view text);

// The words of a line, split at blanks.
std::vector<std::string> Words(std::string_view line);

// "file:line: what" for the builder's messages.
std::string Where(std::string_view file, int32_t line, std::string_view what);

}  // namespace zintaro::content
