// Reading HTTP/1.x requests a byte at a time, refusing every form that could be read two ways.
#include "request_reader.h"

#include <algorithm>
#include <limits>

namespace zintaro::server {

namespace {

// Some clients end a request's body with a line end of their own; a few of them are passed over.
constexpr size_t kMaxBlankLines = 8;
constexpr size_t kMaxMethodLength = 32;
constexpr size_t kVersionLength = 8;  // "HTTP/1.1"
// The limit is on digits, leading zeros included. The largest value, eighteen nines, stays below
// 2^63, so std::stoull in EndField cannot overflow and throw.
constexpr size_t kMaxLengthDigits = 18;  // fits in 64 bits; far beyond any body taken

// The characters HTTP allows in a token. Space, colon and control characters are outside the set,
// so a method or header name cannot hold its own delimiter.
bool IsTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// Printable ASCII but the space: what a request target is made of.
bool IsTargetChar(char c) { return c > 0x20 && c < 0x7F; }

// A header value may hold tabs, spaces and bytes beyond ASCII, but no other control character.
bool IsValueChar(char c) {
  // Where char is signed, a byte such as 0xE9 is negative and would fail the comparison with 0x20,
  // so it is compared as unsigned.
  const auto byte = static_cast<unsigned char>(c);
  return c == '\t' || (byte >= 0x20 && byte != 0x7F);
}

// The result is a view into the caller's text and lives no longer than it; text of nothing but
// spaces and tabs comes back empty.
std::string_view TrimSpace(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Compares whole items of a comma-separated list, so "closed" does not match "close". For "close,
// TE" the first comma is at 5, the item is "close", and six characters are dropped to leave " TE".
// The last item has no comma: both min calls then stop at the list's end, which empties the list
// and ends the loop.
bool HasToken(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    const size_t comma = std::min(list.find(','), list.size());
    if (SameLetters(TrimSpace(list.substr(0, comma)), token)) return true;
    list.remove_prefix(std::min(comma + 1, list.size()));
  }
  return false;
}

}  // namespace

RequestReader::RequestReader(RequestLimits limitsValue) : limits(limitsValue) {}

// Runs until the bytes are used up or the state leaves Incomplete. ReadChar's result is not looked
// at, since Refuse and EndHeader record the outcome in state. Bytes after a complete request stay
// uncounted, for the caller to feed again after Take.
size_t RequestReader::Feed(std::string_view bytes) {
  size_t used = 0;
  while (used < bytes.size() && state == State::Incomplete) {
    if (step == Step::Body) {
      // Never zero here: EndHeader completes a request without a body at once, and a full body
      // ends the loop below.
      const size_t wanted = std::min(bodyLength - request.body.size(), bytes.size() - used);
      request.body.append(bytes.substr(used, wanted));
      used += wanted;
      if (request.body.size() == bodyLength) state = State::Complete;
      continue;
    }
    started = true;
    used += TakeRun(bytes.substr(used));
    if (used == bytes.size()) break;
    // Relies on the order of Step: everything from FieldStart on counts as header bytes, CR, LF
    // and the closing blank line included. With a limit of 8192, byte 8193 is refused before it is
    // read.
    if (step >= Step::FieldStart && ++headerBytes > limits.maxHeaderBytes) {
      Refuse(431, "headers too large");
      break;
    }
    ReadChar(bytes[used++]);
  }
  return used;
}

// The bytes of a target, a header name or a header value up to the first one that ends it or
// needs a closer look, taken at once: most of a request is read here.
size_t RequestReader::TakeRun(std::string_view bytes) {
  std::string* into = nullptr;
  bool (*ordinary)(char) = nullptr;
  size_t room = bytes.size();
  if (step == Step::Target) {
    into = &request.target;
    ordinary = IsTargetChar;
    // Stops the run at the limit, leaving the next byte to ReadChar. The subtraction cannot wrap,
    // since neither this function nor ReadChar lets the target grow past maxTarget.
    room = std::min(room, limits.maxTarget - request.target.size());
  } else if (step == Step::FieldName || step == Step::FieldValue) {
    into = step == Step::FieldName ? &fieldName : &fieldValue;
    ordinary = step == Step::FieldName ? IsTokenChar : IsValueChar;
    // The inner min keeps the subtraction from wrapping below zero. When no room is left the run
    // is empty, and Feed's own count refuses the next byte.
    room = std::min(room, limits.maxHeaderBytes - std::min(headerBytes, limits.maxHeaderBytes));
  } else {
    return 0;
  }
  size_t run = 0;
  while (run < room && ordinary(bytes[run])) ++run;
  into->append(bytes.substr(0, run));
  // Feed counts only the bytes it passes to ReadChar, so those taken here must be added or long
  // headers would slip past the limit.
  if (step != Step::Target) headerBytes += run;
  return run;
}

// Always returns false, so that callers can return it directly and the && chains in ReadChar skip
// their End step after a bad line end.
bool RequestReader::Refuse(int status, std::string reason) {
  state = State::Refused;
  refusalStatus = status;
  refusalReason = std::move(reason);
  return false;
}

bool RequestReader::ReadChar(char c) {
  // A line end is CR LF and nothing else: a lone LF or CR is where readers disagree.
  const auto lineEnd = [&](Step next) {
    if (c != '\n') return Refuse(400, "bare CR");
    step = next;
    return true;
  };
  switch (step) {
    case Step::LineStart:
      if (c == '\r') {
        step = Step::BlankLineEnd;
        return true;
      }
      if (c == '\n') return Refuse(400, "bare LF");
      step = Step::Method;
      // The byte already belongs to the method, so it is read again under the new step instead of
      // being lost.
      return ReadChar(c);
    case Step::BlankLineEnd:
      if (++blankLines > kMaxBlankLines) return Refuse(400, "bad request line");
      return lineEnd(Step::LineStart);
    case Step::Method:
      if (c == ' ' && !request.method.empty()) {
        step = Step::Target;
        return true;
      }
      if (!IsAscii(c)) return Refuse(400, "non-ASCII in the request line");
      if (c == '\n') return Refuse(400, "bare LF");
      // A leading space also ends up here, because the method is still empty and a space is no
      // token character.
      if (!IsTokenChar(c) || request.method.size() == kMaxMethodLength) {
        return Refuse(400, "bad request line");
      }
      request.method += c;
      return true;
    case Step::Target:
      if (c == ' ' && !request.target.empty()) {
        step = Step::Version;
        return true;
      }
      if (!IsAscii(c)) return Refuse(400, "non-ASCII in the request line");
      if (c == '\n') return Refuse(400, "bare LF");
      if (!IsTargetChar(c)) return Refuse(400, "bad request line");
      // Checked after the space that ends the target, so one of exactly maxTarget bytes passes and
      // only a further byte gives 414.
      if (request.target.size() == limits.maxTarget) return Refuse(414, "request target too long");
      request.target += c;
      return true;
    case Step::Version:
      if (c == '\r') {
        step = Step::RequestLineEnd;
        return true;
      }
      if (!IsAscii(c)) return Refuse(400, "non-ASCII in the request line");
      if (c == '\n') return Refuse(400, "bare LF");
      if (!IsTargetChar(c) || version.size() == kVersionLength) {
        return Refuse(400, "bad request line");
      }
      version += c;
      return true;
    case Step::RequestLineEnd:
      return lineEnd(Step::FieldStart) && EndRequestLine();
    case Step::FieldStart:
      if (c == '\r') {
        step = Step::HeaderEnd;
        return true;
      }
      if (c == '\n') return Refuse(400, "bare LF");
      // A line that goes on from the one before it is read as one line by some and two by others.
      if (c == ' ' || c == '\t') return Refuse(400, "folded header line");
      if (++headerLines > limits.maxHeaderLines) return Refuse(431, "too many header lines");
      step = Step::FieldName;
      return ReadChar(c);
    case Step::FieldName:
      if (c == ':' && !fieldName.empty()) {
        step = Step::FieldValue;
        return true;
      }
      if (c == '\r' || c == '\n') return Refuse(400, "header line without a colon");
      // This also refuses a space between the name and the colon, as in "Host :".
      if (!IsTokenChar(c)) return Refuse(400, "bad header name");
      fieldName += c;
      return true;
    case Step::FieldValue:
      if (c == '\r') {
        step = Step::FieldEnd;
        return true;
      }
      if (c == '\n') return Refuse(400, "bare LF");
      if (!IsValueChar(c)) return Refuse(400, "control character in a header");
      fieldValue += c;
      return true;
    case Step::FieldEnd:
      return lineEnd(Step::FieldStart) && EndField();
    case Step::HeaderEnd:
      return lineEnd(Step::Body) && EndHeader();
    // Feed copies body bytes itself and does not pass them here.
    case Step::Body:
      break;
  }
  return true;
}

bool RequestReader::EndRequestLine() {
  if (version == "HTTP/1.1" || version == "HTTP/1.0") {
    request.minorVersion = version.back() - '0';
  } else if (version.size() == kVersionLength && version.rfind("HTTP/", 0) == 0 &&
             version[5] >= '0' && version[5] <= '9' && version[6] == '.' && version[7] >= '0' &&
             version[7] <= '9') {
    return Refuse(505, "HTTP version not supported");
  } else {
    return Refuse(400, "bad request line");
  }
  const std::string_view target = request.target;
  const size_t question = target.find('?');
  // The split comes before decoding, so an encoded question mark stays part of the path. For
  // "/a?b=1" the path is made from "/a" and the query is "b=1"; without a question mark, substr
  // takes the whole target.
  request.path = PercentDecode(target.substr(0, question), false);
  if (question != std::string_view::npos) {
    request.query = std::string(target.substr(question + 1));
    request.params = ParseQuery(request.query);
  }
  return true;
}

bool RequestReader::EndField() {
  std::string value(TrimSpace(fieldValue));
  if (SameLetters(fieldName, "Content-Length")) {
    // Two lengths, even equal ones, mean a proxy in front may have framed the body otherwise.
    if (sawContentLength) return Refuse(400, "repeated Content-Length");
    sawContentLength = true;
    if (value.empty() || value.size() > kMaxLengthDigits ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return Refuse(400, "bad Content-Length");
    }
    bodyLength = std::stoull(value);
  } else if (SameLetters(fieldName, "Transfer-Encoding")) {
    if (sawTransferEncoding) return Refuse(400, "repeated Transfer-Encoding");
    sawTransferEncoding = true;
  }
  request.headers.emplace_back(std::move(fieldName), std::move(value));
  // A moved-from string has no guaranteed content, and the next header line appends to this one.
  fieldName.clear();
  fieldValue.clear();
  return true;
}

bool RequestReader::EndHeader() {
  if (sawTransferEncoding && sawContentLength) {
    return Refuse(400, "Transfer-Encoding with Content-Length");
  }
  // A chunked body would escape the body's length limit.
  if (sawTransferEncoding) return Refuse(411, "body needs a length");
  // Judged on the declared length, before any of the body is stored; a length equal to the limit
  // is accepted.
  if (bodyLength > limits.maxBody) return Refuse(413, "body too long");
  const std::string* connection = request.Header("Connection");
  // HTTP/1.0 closes unless keep-alive is asked for; HTTP/1.1 stays open unless close is.
  if (request.minorVersion == 0) {
    request.keepAlive = connection != nullptr && HasToken(*connection, "keep-alive");
  } else {
    request.keepAlive = connection == nullptr || !HasToken(*connection, "close");
  }
  if (bodyLength == 0) state = State::Complete;
  return true;
}

// Meant for a complete request. It is moved out first, then the whole reader is replaced, so every
// counter and flag starts over while the limits stay.
HttpRequest RequestReader::Take() {
  HttpRequest taken = std::move(request);
  *this = RequestReader(limits);
  return taken;
}

// Counts capacity rather than size, since a string keeps its reserved memory however little of it
// is in use.
size_t RequestReader::HeldBytes() const {
  size_t held = request.method.capacity() + request.target.capacity() +
                request.path.capacity() + request.query.capacity() + request.body.capacity() +
                version.capacity() + fieldName.capacity() + fieldValue.capacity() +
                request.headers.capacity() * sizeof(request.headers[0]);
  for (const auto& [name, value] : request.headers) held += name.capacity() + value.capacity();
  for (const auto& [key, value] : request.params) {
    held += key.capacity() + value.capacity() + sizeof(QueryParams::value_type) + 32;
  }
  return held;
}

}  // namespace zintaro::server
