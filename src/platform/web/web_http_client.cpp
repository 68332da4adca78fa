// The score exchange's HTTP client in a browser: XMLHttpRequest, in the background.
#include "platform/web/web_http_client.h"

#include <emscripten.h>

#include <array>
#include <string>

#include "platform/common/server_url.h"

namespace zintaro::platform {
namespace {

// Requests live on the page's side, by number. Each POSTs "OK" (the body the server expects),
// keeps at most `keep` bytes of the reply, fails when no byte has come for `stallMs` and when
// it has not ended after `totalMs`.
EM_JS(int, OpenRequest, (const char* url, int stallMs, int totalMs, int keep), {
  const all = Module.zintaroRequests || (Module.zintaroRequests = {next : 1, open : {}});
  const id = all.next++;
  const xhr = new XMLHttpRequest();
  const request = {xhr : xhr, state : 0, reply : new Uint8Array(0), last : performance.now(),
                   stallMs : stallMs};
  all.open[id] = request;
  xhr.open('POST', UTF8ToString(url));
  xhr.responseType = 'arraybuffer';
  xhr.timeout = totalMs;
  xhr.onprogress = () => { request.last = performance.now(); };
  xhr.onload = () => {
    if (xhr.status === 200 && xhr.response) {
      request.reply = new Uint8Array(xhr.response).slice(0, keep);
      request.state = 1;
    } else {
      request.state = 2;
    }
  };
  xhr.onerror = xhr.ontimeout = xhr.onabort = () => { request.state = 2; };
  try {
    xhr.send('OK');
  } catch (e) {
    request.state = 2;
  }
  return id;
});

// 0 while the request runs, 1 when it succeeded, 2 when it failed.
EM_JS(int, RequestState, (int id), {
  const request = Module.zintaroRequests.open[id];
  if (!request) return 2;
  if (request.state === 0 && performance.now() - request.last > request.stallMs) {
    request.state = 2;
    request.xhr.abort();
  }
  return request.state;
});

// Copies the reply into `out`; its length.
EM_JS(int, RequestReply, (int id, uint8_t* out), {
  const request = Module.zintaroRequests.open[id];
  if (!request) return 0;
  HEAPU8.set(request.reply, out);
  return request.reply.length;
});

EM_JS(void, CloseRequest, (int id), {
  const request = Module.zintaroRequests.open[id];
  if (!request) return;
  delete Module.zintaroRequests.open[id];
  if (request.state === 0) {
    request.state = 2;
    request.xhr.abort();
  }
});

class WebHttpClient final : public HttpClient {
 public:
  explicit WebHttpClient(const HttpOptions& options) : options_(options) {}
  ~WebHttpClient() override { CloseHandles(); }
  WebHttpClient(const WebHttpClient&) = delete;
  WebHttpClient& operator=(const WebHttpClient&) = delete;

  bool OpenServer(std::string_view host, uint16_t port) override {
    // The page's own scheme: a page served over HTTPS may only ask HTTPS.
    serverOpen_ = ServerBaseUrl(PageScheme(), host, port, base_);
    return serverOpen_;
  }

  bool Request(std::string_view) override { return false; }

  std::string_view Reply() const override { return {reply_.data(), replyLength_}; }

  void Cancel() override {
    cancelled_ = true;
    Drop();
  }

  void CloseHandles() override {
    Drop();
    serverOpen_ = false;
    cancelled_ = false;
    base_.clear();
  }

  bool InBackground() const override { return true; }

  void Begin(std::string_view objectName) override {
    Drop();
    replyLength_ = 0;
    reply_[0] = '\0';
    if (!serverOpen_ || cancelled_) return;
    const std::string url = RequestUrl(base_, objectName);
    request_ = OpenRequest(url.c_str(), static_cast<int>(options_.stallTimeout.count()),
                           static_cast<int>(options_.totalTimeout.count()),
                           static_cast<int>(kReplySize - 1));
  }

  Progress Poll() override {
    if (request_ == 0 || cancelled_) return Progress::Failed;
    switch (RequestState(request_)) {
      case 0:
        return Progress::Running;
      case 1:
        replyLength_ = static_cast<std::size_t>(
            RequestReply(request_, reinterpret_cast<uint8_t*>(reply_.data())));
        reply_[replyLength_] = '\0';
        Drop();
        return Progress::Succeeded;
      default:
        Drop();
        return Progress::Failed;
    }
  }

 private:
  static const char* PageScheme() {
    return EM_ASM_INT({ return location.protocol === 'https:'; }) ? "https" : "http";
  }

  void Drop() {
    if (request_ != 0) CloseRequest(request_);
    request_ = 0;
  }

  HttpOptions options_;
  std::string base_;
  bool serverOpen_ = false;
  bool cancelled_ = false;
  int request_ = 0;
  std::array<char, kReplySize> reply_{};
  std::size_t replyLength_ = 0;
};

}  // namespace

std::unique_ptr<HttpClient> CreateWebHttpClient(const HttpOptions& options) {
  return std::make_unique<WebHttpClient>(options);
}

}  // namespace zintaro::platform
