// Whole-file reads through a self-closing file.
#include "support/file_handle.h"

namespace zintaro {

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  // Cleared before the open, so a failed open leaves it empty.
  bytes.clear();
  const FileHandle file = OpenFile(path, "rb");
  if (!file) return false;
  uint8_t block[4096];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file.get())) > 0)
    bytes.insert(bytes.end(), block, block + got);
  // A zero count means end or error alike; after an error, bytes keeps what was read.
  return std::ferror(file.get()) == 0;
}

}  // namespace zintaro
