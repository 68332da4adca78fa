// The files of one folder served as they are: the game's web build, beside the score script.
#include "static_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace zintaro::server {
namespace {

namespace fs = std::filesystem;

// Larger files are not the game's: they are refused rather than read into memory.
constexpr std::uintmax_t kLargestFile = 64u << 20;

struct Ending {
  std::string_view ending;
  std::string_view type;
};

constexpr Ending kTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    // Browsers compile a module while it arrives only when it comes with this type.
    {".wasm", "application/wasm"},
    {".data", "application/octet-stream"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".ico", "image/x-icon"},
    {".txt", "text/plain; charset=utf-8"},
};

// The parts of a request path that stay inside the folder: no empty-name tricks, no "." or ".."
// and no hidden files; false for anything else.
bool SafeRelative(std::string_view path, fs::path& relative) {
  if (path.empty() || path.front() != '/') return false;
  if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos)
    return false;
  relative.clear();
  std::size_t start = 1;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty()) {
      if (part.front() == '.') return false;
      relative /= fs::path(std::string(part));
    }
    start = end + 1;
  }
  return true;
}

bool Inside(const std::string& root, const fs::path& real) {
  const std::string text = real.string();
  return text.size() > root.size() && text.compare(0, root.size(), root) == 0 &&
         text[root.size()] == '/';
}

}  // namespace

std::string_view ContentTypeOf(std::string_view name) {
  for (const Ending& entry : kTypes) {
    if (name.size() >= entry.ending.size() &&
        name.substr(name.size() - entry.ending.size()) == entry.ending)
      return entry.type;
  }
  return "application/octet-stream";
}

StaticFiles::StaticFiles(const std::string& folder) {
  std::error_code error;
  const fs::path real = fs::canonical(folder, error);
  if (!error && fs::is_directory(real, error)) root = real.string();
  // The root of the file system is "/"; paths inside it are compared with a '/' after it.
  if (root == "/") root.clear();
}

HttpResponse StaticFiles::Get(std::string_view path) const {
  fs::path relative;
  if (root.empty() || !SafeRelative(path, relative)) return Refusal(404, "not found");
  std::error_code error;
  fs::path real = fs::canonical(fs::path(root) / relative, error);
  if (!error && fs::is_directory(real, error)) real = fs::canonical(real / "index.html", error);
  if (error || !Inside(root, real) || !fs::is_regular_file(real, error))
    return Refusal(404, "not found");
  const std::uintmax_t size = fs::file_size(real, error);
  if (error || size > kLargestFile) return Refusal(404, "not found");

  std::ifstream file(real, std::ios::binary);
  HttpResponse response;
  response.body.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (!file && !file.eof()) return Refusal(500, "cannot read the file");
  response.contentType = std::string(ContentTypeOf(real.filename().string()));
  // A rebuilt page is fetched anew; nothing is taken for another type than the one sent.
  response.headers = {{"Cache-Control", "no-cache"}, {"X-Content-Type-Options", "nosniff"}};
  return response;
}

}  // namespace zintaro::server
