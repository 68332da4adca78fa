// The machine's data connection to the Internet: brought up, checked and released by handle.
#pragma once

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

}  // namespace zintaro::platform
