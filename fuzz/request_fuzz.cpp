// Fuzz target: a request as the score server's HTTP layer reads it.
//
// Whatever arrives, the reader stays within its limits, refuses with a 4xx or 5xx status, and
// makes the same of the bytes whether they come at once or split anywhere: the first byte
// chooses where they are split.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "request_reader.h"

using zintaro::fuzz::Require;

namespace {

struct Outcome {
  zintaro::server::RequestReader::State state;
  int status;
  size_t used;
  zintaro::server::HttpRequest request;
};

Outcome Read(std::string_view bytes, size_t piece) {
  zintaro::server::RequestReader reader;
  size_t used = 0;
  while (used < bytes.size() &&
         reader.Current() == zintaro::server::RequestReader::State::Incomplete) {
    used += reader.Feed(bytes.substr(used, piece));
  }
  Outcome outcome{reader.Current(), reader.RefusalStatus(), used, {}};
  if (outcome.state == zintaro::server::RequestReader::State::Complete) {
    outcome.request = reader.Take();
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using zintaro::server::RequestReader;
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 16;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const Outcome whole = Read(bytes, bytes.size());
  const Outcome pieces = Read(bytes, piece);
  Require(whole.state == pieces.state && whole.status == pieces.status &&
              whole.used == pieces.used,
          "the bytes read the same however they are split");
  if (whole.state == RequestReader::State::Refused) {
    Require(whole.status >= 400 && whole.status < 600, "a refusal has an error status");
  }
  if (whole.state == RequestReader::State::Complete) {
    const zintaro::server::RequestLimits limits;
    Require(whole.request.target == pieces.request.target &&
                whole.request.headers == pieces.request.headers &&
                whole.request.body == pieces.request.body,
            "a request reads the same however it is split");
    Require(whole.request.target.size() <= limits.maxTarget, "the target is within its limit");
    Require(whole.request.headers.size() <= limits.maxHeaderLines, "so are the header lines");
    Require(whole.request.body.size() <= limits.maxBody, "and the body");
    for (char c : whole.request.method + whole.request.target) {
      Require(c > 0x20 && c < 0x7F, "the request line is printable ASCII");
    }
  }
  return 0;
}
