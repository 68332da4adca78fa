// The machine's data connection to the Internet: brought up, checked and released by handle.
#pragma once

#include <atomic>
#include <cstdint>

namespace zintaro::platform {

using ConnectionHandle = uint32_t;
inline constexpr ConnectionHandle kNoConnection = 0;

// Status values of a held connection; only "connected" lets a connection be used again.
inline constexpr uint32_t kConnectionConnected = 0x10;

class Connection {
 public:
  virtual ~Connection() = default;

  // Brings the connection up, waiting at most `timeoutMs`. A result that is not negative is
  // success, and then `handle` names the connection.
  virtual int32_t Establish(ConnectionHandle& handle, uint32_t timeoutMs) = 0;
  // The status of a held connection, or 0 when it cannot be asked.
  virtual uint32_t Status(ConnectionHandle handle) = 0;
  // Gives the connection back; `cacheValue` says how long the machine may keep the line up
  // for a next user.
  virtual void Release(ConnectionHandle handle, uint32_t cacheValue) = 0;
};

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
