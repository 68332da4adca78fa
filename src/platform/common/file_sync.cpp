// Pushing written files and folder entries to the disk with fsync.
#include "machine/file_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zintaro {
namespace {

// A file or file system that cannot be synced (a pipe, a file system in memory) has nothing
// waiting to reach a disk.
bool Synced(int result) { return result == 0 || errno == EINVAL || errno == ENOTSUP; }

}  // namespace

bool SyncFile(std::FILE* file) {
  const int descriptor = fileno(file);
  return descriptor >= 0 && Synced(fsync(descriptor));
}

void SyncFolder(const std::string& folder) {
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
}

}  // namespace zintaro
