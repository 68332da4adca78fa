// One HTTP request as the server's HTTP layer hands it to its routes, and the answer they give.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "score_service.h"

namespace zintaro::server {

struct HttpRequest {
  std::string peer;    // the client's address, an IPv4 one in dotted form even on a dual socket
  std::string method;  // as sent: methods are case-sensitive
  std::string target;  // as sent, at most the reader's limit
  std::string path;    // the target before '?', percent-decoded
  std::string query;   // the target after '?', as sent
  QueryParams params;  // the query's fields, decoded
  int minorVersion = 1;  // HTTP/1.0 or HTTP/1.1
  std::vector<std::pair<std::string, std::string>> headers;  // names as sent, values trimmed
  std::string body;
  bool keepAlive = true;  // what the request asked for: HTTP/1.1 unless "close", 1.0 if asked

  // The value of the first header of that name, any case; nullptr when there is none.
  const std::string* Header(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "text/plain";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // more to send, in this order
  bool close = false;   // the connection ends after this answer
  std::string logNote;  // what the request log says of the request instead of the reason
};

// True when the two are the same text but for the case of ASCII letters, as header names are.
bool SameLetters(std::string_view a, std::string_view b);

// The answer of a refusal: the status with its reason as a line of text.
HttpResponse Refusal(int status, std::string_view reason);

// "%41" becomes "A"; with plusIsSpace, '+' becomes ' ' as in a query. A '%' without two hex
// digits after it stays as it is.
std::string PercentDecode(std::string_view text, bool plusIsSpace);

// The fields of a query string: "a=1&b" holds a = "1" and b = "".
QueryParams ParseQuery(std::string_view query);

}  // namespace zintaro::server
