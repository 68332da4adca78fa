// The machine's score-exchange side as the desktop has it, which a test machine may replace.
#include "platform/platform.h"

#include "score_settings.h"

namespace zintaro::platform {

Connection& Platform::DataConnection() {
  static DesktopConnection desktop;
  return desktop;
}

std::unique_ptr<HttpClient> Platform::NewHttpClient() { return CreateHttpClient(); }

std::string Platform::ScoreServer() { return ScoreServerSetting(build::kScoreServer); }

}  // namespace zintaro::platform
