// The per-user store of device settings, kept in a small text file (or only in memory).
//
// The file holds a "[key]" line before the "name=value" lines of each key. In values a backslash,
// a line feed and a carriage return are written as \\, \n and \r; keys and names that would not
// survive the layout are refused.
#include "platform/common/registry_file.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "store/file_replace.h"

namespace zintaro::platform {
namespace {

// A settings file larger than this is not one the game wrote; only its start is read.
constexpr std::size_t kLargestFile = 64 * 1024;

std::string Escape(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out.push_back(c);
  }
  return out;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out.push_back(text[i]);
      continue;
    }
    const char next = text[++i];
    out.push_back(next == 'n' ? '\n' : next == 'r' ? '\r' : next);
  }
  return out;
}

bool FitsLine(const std::string& s) {
  return s.find_first_of("\n\r") == std::string::npos;
}

bool ValidKey(const std::string& key) {
  return !key.empty() && FitsLine(key) && key.find(']') == std::string::npos;
}

bool ValidName(const std::string& name) {
  return FitsLine(name) && name.find('=') == std::string::npos && !name.starts_with('[') &&
         !name.starts_with('#');
}

}  // namespace

RegistryFile::RegistryFile(std::string file) : path(std::move(file)) {}

void RegistryFile::Read() {
  if (path.empty()) return;
  keys.clear();
  std::vector<uint8_t> bytes;
  if (!ReadFilePrefix(path, kLargestFile, bytes)) return;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::map<std::string, std::string>* current = nullptr;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[' && line.back() == ']' && line.size() > 2) {
      current = &keys[line.substr(1, line.size() - 2)];
      continue;
    }
    const std::size_t equals = line.find('=');
    if (current == nullptr || equals == std::string::npos) continue;
    (*current)[line.substr(0, equals)] = Unescape(line.substr(equals + 1));
  }
}

bool RegistryFile::Write() const {
  if (path.empty()) return true;
  std::string text = "# Device settings of zintaro\n";
  for (const auto& [key, values] : keys) {
    text += '[' + key + "]\n";
    for (const auto& [name, value] : values) text += name + '=' + Escape(value) + '\n';
  }
  std::error_code ignored;
  const std::filesystem::path file(path);
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
  // Written beside and renamed over, so a crash never leaves half a file.
  return ReplaceFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

bool RegistryFile::OpenKey(const std::string& key) {
  Read();
  return keys.count(key) != 0;
}

bool RegistryFile::CreateKey(const std::string& key) {
  if (!ValidKey(key)) return false;
  Read();
  if (keys.count(key) != 0) return true;
  keys[key];
  if (Write()) return true;
  keys.erase(key);
  return false;
}

bool RegistryFile::QueryValue(const std::string& key, const std::string& name,
                              std::string& value) {
  Read();
  const auto found = keys.find(key);
  if (found == keys.end()) return false;
  const auto entry = found->second.find(name);
  if (entry == found->second.end()) return false;
  value = entry->second;
  return true;
}

bool RegistryFile::SetValue(const std::string& key, const std::string& name,
                            const std::string& value) {
  if (!ValidName(name)) return false;
  Read();
  const auto found = keys.find(key);
  if (found == keys.end()) return false;
  found->second[name] = value;
  return Write();
}

}  // namespace zintaro::platform
