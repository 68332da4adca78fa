// Whole-file writes through a temporary file and a rename, and bounded whole-file reads.
#include "store/file_replace.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "machine/file_sync.h"
#include "support/file_handle.h"

namespace zintaro {
namespace {

std::string TemporaryOf(const std::string& path) { return path + ".tmp"; }

}  // namespace

bool ReplaceFile(const std::string& path, const uint8_t* data, size_t size) {
  // Without a name there is no folder to put the temporary file in (it would land in the
  // current one).
  if (path.empty()) return false;
  const std::string temporary = TemporaryOf(path);
  FileHandle file = OpenFile(temporary, "wb");
  if (!file) return false;
  bool written = size == 0 || std::fwrite(data, 1, size, file.get()) == size;
  // A full disk often shows only when the buffered bytes are pushed out, so both results count.
  // The bytes reach the disk before the rename, or a power cut could leave the new name on an
  // empty file.
  written = std::fflush(file.get()) == 0 && written;
  written = SyncFile(file.get()) && written;
  written = std::fclose(file.release()) == 0 && written;
  if (written) {
    // filesystem::rename replaces an existing target in one step on every system we build for.
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    written = !error;
  }
  if (!written) {
    std::remove(temporary.c_str());
    return false;
  }
  // The rename itself lasts once the folder is on the disk; where it cannot be, the file is
  // replaced all the same.
  const std::string folder = std::filesystem::path(path).parent_path().string();
  SyncFolder(folder.empty() ? "." : folder);
  return true;
}

void RemoveStaleTemporary(const std::string& path) {
  if (path.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(TemporaryOf(path), ignored);
}

bool ReadFilePrefix(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes) {
  bytes.clear();
  const FileHandle file = OpenFile(path, "rb");
  if (!file) return false;
  bytes.resize(maxBytes);
  const size_t got = maxBytes == 0 ? 0 : std::fread(bytes.data(), 1, maxBytes, file.get());
  const bool failed = std::ferror(file.get()) != 0;
  bytes.resize(got);
  return !failed;
}

}  // namespace zintaro
