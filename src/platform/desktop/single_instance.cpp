// One running copy of the game per game folder, through a lock file and a FIFO beside it.
#include "platform/desktop/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zintaro::platform {

SingleInstance::SingleInstance(std::string folder)
    : lockPath(folder + "/.zintaro.lock"), fifoPath(folder + "/.zintaro.raise") {}

SingleInstance::~SingleInstance() {
  if (fifo >= 0) close(fifo);
  // The lock goes with the descriptor; the files stay for the next run.
  if (lockFile >= 0) close(lockFile);
}

SingleInstance::Claim SingleInstance::Take() {
  lockFile = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lockFile < 0) return Claim::Unavailable;
  if (flock(lockFile, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    close(lockFile);
    lockFile = -1;
    if (!held) return Claim::Unavailable;
    // No reader yet means the other copy is still starting: it comes up in front anyway.
    const int writer = open(fifoPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) {
      const char raise = 'r';
      [[maybe_unused]] const ssize_t written = write(writer, &raise, 1);
      close(writer);
    }
    return Claim::Other;
  }

  struct stat info {};
  if (lstat(fifoPath.c_str(), &info) == 0 && !S_ISFIFO(info.st_mode)) return Claim::First;
  if (mkfifo(fifoPath.c_str(), 0600) != 0 && errno != EEXIST) return Claim::First;
  // Open for writing too, so that reads find "nothing yet" rather than the end of the file.
  fifo = open(fifoPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  return Claim::First;
}

bool SingleInstance::RaiseRequested() {
  if (fifo < 0) return false;
  bool requested = false;
  char bytes[16];
  while (read(fifo, bytes, sizeof bytes) > 0) requested = true;
  return requested;
}

}  // namespace zintaro::platform
