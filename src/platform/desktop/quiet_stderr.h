// Standard error silenced for the length of a scope, for libraries that print their own noise.
//
// The sound and display libraries write a dozen lines of their own when no device answers; the
// game says in one line what that means instead.
#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace zintaro::platform {

class QuietStderr {
 public:
  QuietStderr() : saved(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved < 0) return;
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved;
};

}  // namespace zintaro::platform
