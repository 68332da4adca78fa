// One running copy of the game per game folder, through a lock file and a FIFO beside it.
//
// The lock file says who runs; the FIFO carries the request of a later copy to bring the running
// window to the front.
#pragma once

#include <string>

namespace zintaro::platform {

class SingleInstance {
 public:
  enum class Claim {
    First,        // this copy runs; it listens for later copies
    Other,        // another copy runs and has been asked to come to the front
    Unavailable,  // the folder takes no lock (not writable, say): run without the guard
  };

  explicit SingleInstance(std::string folder);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  Claim Take();
  // In the copy that runs: true when a later copy asked for the window since the last call.
  bool RaiseRequested();

 private:
  std::string lockPath;
  std::string fifoPath;
  int lockFile = -1;
  int fifo = -1;
};

}  // namespace zintaro::platform
