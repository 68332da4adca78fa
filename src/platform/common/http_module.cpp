// The entry of the HTTP module, which a scripted run loads when it first reaches for the server.
#include "platform/common/curl_http_client.h"
#include "platform/common/game_run.h"

extern "C" __attribute__((visibility("default"))) zintaro::platform::HttpClient*
zintaro_create_http_client(const zintaro::platform::HttpOptions* options) {
  return zintaro::platform::CreateHttpClient(*options).release();
}
