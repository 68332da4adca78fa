// An open C library file that closes itself, and whole-file reads through it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace zintaro {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// A writer that must know whether the close succeeded closes through release() itself.
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Null when the file cannot be opened.
inline FileHandle OpenFile(const std::string& path, const char* mode) {
  return FileHandle(std::fopen(path.c_str(), mode));
}

// Replaces `bytes` with the whole file at `path`; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

}  // namespace zintaro
