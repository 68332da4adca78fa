// Reading and replacing the game's small stored files; a replaced file is never left half-written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zintaro {

// Writes `size` bytes to a temporary file beside `path`, pushes it to the disk and renames it
// over `path`, then pushes the folder's entries too where the system can. A crash, a kill, a
// power cut or a full disk part-way leaves the previous file as it was; a failed write removes
// the temporary file and gives false, and so does an empty `path`.
bool ReplaceFile(const std::string& path, const uint8_t* data, size_t size);

// Removes the temporary file that a write of `path` killed part-way leaves beside it; the file
// itself is then still the one before. Only while nothing else writes `path`; nothing for an
// empty one.
void RemoveStaleTemporary(const std::string& path);

// Reads at most `maxBytes` from the start of the file at `path` into `bytes` (shorter files give
// fewer). False when the file cannot be opened or read.
bool ReadFilePrefix(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes);

// A record stored whole as its Record::kFileSize bytes (ToBytes, FromBytes). Loading lays what
// the file holds over the record, so a missing file changes nothing and a short one only the
// bytes it has; saving replaces the file, and false leaves the old one.
template <typename Record>
void LoadRecord(const std::string& path, Record& record) {
  std::vector<uint8_t> bytes;
  if (ReadFilePrefix(path, Record::kFileSize, bytes)) record.FromBytes(bytes.data(), bytes.size());
}

template <typename Record>
bool SaveRecord(const std::string& path, const Record& record) {
  const auto bytes = record.ToBytes();
  return ReplaceFile(path, bytes.data(), bytes.size());
}

}  // namespace zintaro
