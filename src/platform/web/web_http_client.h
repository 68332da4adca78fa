// The score exchange's HTTP client in a browser: XMLHttpRequest, in the background.
#pragma once

#include <memory>

#include "machine/http_client.h"

namespace zintaro::platform {

// The page has one thread, which must not wait: requests go out with Begin and are asked after
// with Poll, once a frame. A blocking Request is refused.
std::unique_ptr<HttpClient> CreateWebHttpClient(const HttpOptions& options = {});

}  // namespace zintaro::platform
