// The strict reader of HTTP/1.x requests: one request at a time, fed as its bytes arrive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "http_request.h"

namespace zintaro::server {

// What the reader takes before it refuses; the request line and the header section are held
// while they arrive, so these bound what one connection can make the server keep.
struct RequestLimits {
  size_t maxTarget = 2048;       // bytes of the request target, else 414
  size_t maxHeaderBytes = 8192;  // bytes of the header lines with their line ends, else 431
  size_t maxHeaderLines = 64;    // else 431
  size_t maxBody = 64;           // bytes of Content-Length, else 413
};

// Reads the one form of HTTP/1.x that has a single meaning: every line ends in CR LF, no
// folded or colon-less header lines, at most one Content-Length and no Transfer-Encoding
// beside it, a request line of printable ASCII only. Anything else is refused with a status
// and a reason; the connection cannot be read further after a refusal, since where the next
// request would start is unknown. A body is only ever one of Content-Length bytes.
class RequestReader {
 public:
  enum class State { Incomplete, Complete, Refused };

  explicit RequestReader(RequestLimits limits = {});

  // Reads from the bytes until the request is complete or refused; returns how many it took,
  // so that what follows a complete request is the next one's beginning.
  size_t Feed(std::string_view bytes);

  State Current() const { return state; }
  bool Started() const { return started; }  // some byte of a request has arrived
  int RefusalStatus() const { return refusalStatus; }
  const std::string& RefusalReason() const { return refusalReason; }

  // The request so far: complete once Current is Complete, else what has been read of it.
  const HttpRequest& Request() const { return request; }

  // Hands the complete request over and starts afresh for the next one.
  HttpRequest Take();

  // Bytes of memory the request being read holds.
  size_t HeldBytes() const;

 private:
  enum class Step {
    LineStart,  // blank lines before a request line are passed over
    BlankLineEnd,
    Method,
    Target,
    Version,
    RequestLineEnd,
    FieldStart,
    FieldName,
    FieldValue,
    FieldEnd,
    HeaderEnd,
    Body,
  };

  size_t TakeRun(std::string_view bytes);
  bool ReadChar(char c);
  bool Refuse(int status, std::string reason);
  bool EndRequestLine();
  bool EndField();
  bool EndHeader();

  RequestLimits limits;
  State state = State::Incomplete;
  Step step = Step::LineStart;
  bool started = false;
  int refusalStatus = 0;
  std::string refusalReason;
  HttpRequest request;
  std::string version;
  std::string fieldName;
  std::string fieldValue;
  size_t headerBytes = 0;
  size_t headerLines = 0;
  size_t blankLines = 0;
  size_t bodyLength = 0;
  bool sawContentLength = false;
  bool sawTransferEncoding = false;
};

}  // namespace zintaro::server
