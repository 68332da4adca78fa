// The request reader alone: what it makes of a request does not depend on how it arrives.
#include "request_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace zintaro::server {
namespace {

// What one reading of a byte string came to, gathered so that readings of the same bytes cut
// differently can be compared field by field. The request stays at its defaults unless the reader
// completed it.
struct Outcome {
  RequestReader::State state = RequestReader::State::Incomplete;
  int status = 0;
  size_t used = 0;
  HttpRequest request;
};

// Offers the reader at most piece bytes at a time and moves on by what Feed says it took, so bytes
// left over are offered again. It stops when the request is complete or refused, or when the bytes
// run out. Piece must be above zero, and Feed must take something while the state is Incomplete,
// or the loop would not end.
Outcome ReadInPieces(const std::string& bytes, size_t piece) {
  RequestReader reader;
  Outcome outcome;
  while (outcome.used < bytes.size() && reader.Current() == RequestReader::State::Incomplete) {
    outcome.used += reader.Feed(std::string_view(bytes).substr(outcome.used, piece));
  }
  outcome.state = reader.Current();
  outcome.status = reader.RefusalStatus();
  if (outcome.state == RequestReader::State::Complete) outcome.request = reader.Take();
  return outcome;
}

TEST(RequestReader, ReadsTheSameWhetherBytesComeAtOnceOrOneByOne) {
  const std::string head = "POST /a%2Fb?x=1&y=%41+B&z HTTP/1.1\r\n";
  // No expected result is listed: the reading in one go is the yardstick for the others. The cases
  // mix trailing bytes, a leading blank line, padded and repeated lengths, very long parts and odd
  // bytes.
  const std::string cases[] = {
      head + "Host: h\r\nContent-Length: 2\r\nX-Empty:\r\nConnection: close\r\n\r\nOKnext",
      "\r\n" + head + "Content-Length:   3  \r\n\r\nabc",
      "GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n",
      head + "X: " + std::string(8200, 'v') + "\r\n\r\n",
      head + "X-Name" + std::string(9000, 'n') + ": v\r\n\r\n",
      "POST /" + std::string(3000, 't') + " HTTP/1.1\r\n\r\n",
      "POST /" + std::string(2047, 't') + " HTTP/1.1\r\n\r\n",
      head + "Content-Length: 2\r\nContent-Length: 2\r\n\r\nOK",
      head + "A: \xC3\xA9\r\nB: \x01\r\n\r\n",
      head + "A: b\rc\r\n\r\n",
  };
  for (const std::string& bytes : cases) {
    const Outcome whole = ReadInPieces(bytes, bytes.size());
    // Pieces of 1 put a break between every two bytes, inside each CRLF and each percent escape
    // too; pieces of 7 hand over several bytes a call with breaks at uneven places.
    for (size_t piece : {size_t{1}, size_t{7}}) {
      const Outcome pieces = ReadInPieces(bytes, piece);
      EXPECT_EQ(pieces.state, whole.state) << bytes.substr(0, 60);
      EXPECT_EQ(pieces.status, whole.status) << bytes.substr(0, 60);
      EXPECT_EQ(pieces.used, whole.used) << bytes.substr(0, 60);
      EXPECT_EQ(pieces.request.target, whole.request.target);
      EXPECT_EQ(pieces.request.headers, whole.request.headers);
      EXPECT_EQ(pieces.request.body, whole.request.body);
    }
  }
}

TEST(RequestReader, DecodesTheTargetAndKnowsWhenTheConnectionEnds) {
  const std::string request =
      "POST /a%2Fb?x=1&y=%41+B&z HTTP/1.1\r\nHost: h\r\nContent-Length: 2\r\nX-Empty:\r\n"
      "Connection: close\r\n\r\nOK";
  const Outcome first = ReadInPieces(request + "next", 1);
  ASSERT_EQ(first.state, RequestReader::State::Complete);
  EXPECT_EQ(first.used, request.size());  // the next request's bytes are left alone
  EXPECT_EQ(first.request.path, "/a/b");
  // "%41+B" becomes "A B": the escape gives A and the plus a space. A parameter with no equals
  // sign is kept with an empty value.
  EXPECT_EQ(first.request.params, (QueryParams{{"x", "1"}, {"y", "A B"}, {"z", ""}}));
  EXPECT_EQ(first.request.body, "OK");
  EXPECT_FALSE(first.request.keepAlive);
  // Found although it was sent as "X-Empty", so the case of a header name does not matter. An
  // empty value is told apart from a missing header, which gives null.
  ASSERT_NE(first.request.Header("x-empty"), nullptr);
  EXPECT_EQ(*first.request.Header("x-empty"), "");

  // HTTP/1.0 closes after the reply unless the client asks otherwise, the reverse of HTTP/1.1, so
  // both sides of that default are tried.
  const Outcome old = ReadInPieces("GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", 64);
  ASSERT_EQ(old.state, RequestReader::State::Complete);
  EXPECT_TRUE(old.request.keepAlive);
  EXPECT_EQ(ReadInPieces("GET / HTTP/1.0\r\n\r\n", 64).request.keepAlive, false);
  // The slash and 2047 letters make a target of 2048 bytes, which must still be accepted.
  EXPECT_EQ(ReadInPieces("POST /" + std::string(2047, 't') + " HTTP/1.1\r\n\r\n", 64).state,
            RequestReader::State::Complete);
}

}  // namespace
}  // namespace zintaro::server
