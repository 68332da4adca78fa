// The score exchange's side of a native machine, shared by the desktop and the headless twin.
#include "platform/common/networked_platform.h"

#include <cstdlib>

#include "platform/common/curl_http_client.h"
#include "platform/common/desktop_connection.h"
#include "score_settings.h"

namespace zintaro::platform {

Connection& NetworkedPlatform::DataConnection() {
  static DesktopConnection desktop;
  return desktop;
}

std::unique_ptr<HttpClient> NetworkedPlatform::NewHttpClient() { return CreateHttpClient(); }

std::string ScoreServerSetting(std::string_view builtIn) {
  const char* value = std::getenv("ZINTARO_SCORE_SERVER");
  if (value != nullptr && *value != '\0') return value;
  return std::string(builtIn);
}

std::string NetworkedPlatform::ScoreServer() { return ScoreServerSetting(build::kScoreServer); }

}  // namespace zintaro::platform
