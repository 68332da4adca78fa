// The score exchange's HTTP client on libcurl, and where the score server is found.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "machine/http_client.h"

namespace zintaro::platform {

std::unique_ptr<HttpClient> CreateHttpClient(const HttpOptions& options = {});

// The score server as "host[:port]": the environment's ZINTARO_SCORE_SERVER when it is set and
// not empty, otherwise the one the game was built with.
std::string ScoreServerSetting(std::string_view builtIn);

}  // namespace zintaro::platform
