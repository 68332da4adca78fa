// The desktop's data connection: always up, handed out by number.
#include "platform/common/desktop_connection.h"

namespace zintaro::platform {

int32_t DesktopConnection::Establish(ConnectionHandle& handle, uint32_t /*timeoutMs*/) {
  establishCount_.fetch_add(1);
  handle = nextHandle_.fetch_add(1);
  return 0;
}

uint32_t DesktopConnection::Status(ConnectionHandle handle) {
  if (handle == kNoConnection || handle >= nextHandle_.load()) return 0;
  return kConnectionConnected;
}

void DesktopConnection::Release(ConnectionHandle handle, uint32_t cacheValue) {
  if (handle == kNoConnection) return;
  releaseCount_.fetch_add(1);
  lastCacheValue_.store(cacheValue);
}

}  // namespace zintaro::platform
