// The data connection of a machine whose network is simply up: handles handed out by number.
#pragma once

#include <atomic>
#include <cstdint>

#include "machine/connection.h"

namespace zintaro::platform {

// A desktop's network is up whenever it is: establishing only hands out a handle, and every
// handle handed out reports itself connected. The counts let a caller see what was asked.
class DesktopConnection final : public Connection {
 public:
  int32_t Establish(ConnectionHandle& handle, uint32_t timeoutMs) override;
  uint32_t Status(ConnectionHandle handle) override;
  void Release(ConnectionHandle handle, uint32_t cacheValue) override;

  uint32_t EstablishCount() const { return establishCount_.load(); }
  uint32_t ReleaseCount() const { return releaseCount_.load(); }
  uint32_t LastCacheValue() const { return lastCacheValue_.load(); }

 private:
  std::atomic<uint32_t> establishCount_{0};
  std::atomic<uint32_t> releaseCount_{0};
  std::atomic<uint32_t> lastCacheValue_{0};
  // Handles count up from 1, so none is ever mistaken for "no connection".
  std::atomic<ConnectionHandle> nextHandle_{1};
};

}  // namespace zintaro::platform
