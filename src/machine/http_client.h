// The HTTP client of the score exchange: one server, one POST at a time, the reply's body kept.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zintaro::platform {

struct HttpOptions {
  // A transfer that moves no byte for this long fails, so a dead server cannot hold the
  // exchange for ever.
  std::chrono::milliseconds stallTimeout{30000};
  // A transfer that has not ended after this long fails, however steadily it trickles in, so
  // that no server keeps an exchange going for ever.
  std::chrono::milliseconds totalTimeout{60000};
};

class HttpClient {
 public:
  // The reply buffer, the last byte of which is always the terminating zero.
  static constexpr std::size_t kReplySize = 1024;

  virtual ~HttpClient() = default;

  // Names the server the next requests go to. Fails on a host name that is not a plain name
  // or address, since it becomes part of every request's URL.
  virtual bool OpenServer(std::string_view host, uint16_t port) = 0;
  // POSTs the body "OK" to the object name (the path and query, "/" added in front when
  // missing). True only for status 200 with a body read; the body is then in Reply(), cut to
  // kReplySize - 1 bytes.
  virtual bool Request(std::string_view objectName) = 0;
  virtual std::string_view Reply() const = 0;
  // From any thread: makes a running Request fail at once, and every later one until
  // CloseHandles.
  virtual void Cancel() = 0;
  // Forgets the server and the last request and lifts a Cancel. Not while a Request runs.
  virtual void CloseHandles() = 0;

  // A client whose requests finish while its caller goes on (the browser's, which has no second
  // thread to wait on) says so here; its caller then starts a request with Begin and asks Poll,
  // once a frame, how it went. Begin takes the same object name as Request; the reply of a
  // request that succeeded is in Reply(), and Cancel makes a running one fail.
  enum class Progress : uint8_t { Running, Succeeded, Failed };
  virtual bool InBackground() const { return false; }
  virtual void Begin(std::string_view objectName) { static_cast<void>(objectName); }
  virtual Progress Poll() { return Progress::Failed; }
};

}  // namespace zintaro::platform
