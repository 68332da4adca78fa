// The score exchange's side of a native machine: an always-up connection and libcurl.
#pragma once

#include <memory>
#include <string>

#include "machine/platform.h"

namespace zintaro::platform {

// The desktop and the headless twin reach the score server alike; a test machine may still
// replace any of the three.
class NetworkedPlatform : public Platform {
 public:
  Connection& DataConnection() override;
  std::unique_ptr<HttpClient> NewHttpClient() override;
  std::string ScoreServer() override;
};

}  // namespace zintaro::platform
