// The HTTP client on libcurl.
//
// A multi handle is driven in small steps, so that a request can be cancelled from another thread
// at once and a stalled or endless one ends after its time-out.
#include "platform/common/curl_http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/common/server_url.h"

namespace zintaro::platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kUserAgent = "Microsoft Internet Explorer";
constexpr char kBody[] = "OK";
// How long one wait for the sockets may last; bounds how late a stall is noticed.
constexpr int kPollMs = 50;

class CurlHttpClient final : public HttpClient {
 public:
  // The header list is built once and lent to each request, so it has to outlive them all.
  explicit CurlHttpClient(const HttpOptions& options)
      : options_(options), multi_(curl_multi_init()) {
    // A header name with nothing after the colon tells libcurl to leave out the header it would
    // otherwise add itself, here the Content-Type of a form post.
    headers_ = curl_slist_append(nullptr, "Content-Type:");
    if (headers_ != nullptr) {
      // On failure curl_slist_append returns null and leaves the old list as it was. Assigning
      // straight to headers_ would lose the first entry and leak it.
      if (curl_slist* more = curl_slist_append(headers_, "Accept:")) headers_ = more;
    }
  }

  // The easy handle goes first, since it still points at the header list; the multi handle goes
  // last.
  ~CurlHttpClient() override {
    CloseHandles();
    curl_slist_free_all(headers_);
    if (multi_ != nullptr) curl_multi_cleanup(multi_);
  }

  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  bool OpenServer(std::string_view host, uint16_t port) override {
    serverOpen_ = false;
    serverOpen_ = multi_ != nullptr && ServerBaseUrl("http", host, port, base_);
    return serverOpen_;
  }

  // One blocking POST, true only for status 200. The old reply is emptied before anything can
  // fail, so an early return never leaves an earlier answer in Reply(). After a Cancel each call
  // fails until CloseHandles clears the flag.
  bool Request(std::string_view objectName) override {
    replyLength_ = 0;
    reply_[0] = '\0';
    if (!serverOpen_ || cancelled_.load()) return false;
    // The easy handle of the previous request is kept until here. It has already left the multi
    // handle, so it can be freed directly.
    DropRequest();
    request_ = curl_easy_init();
    if (request_ == nullptr) return false;

    const std::string url = RequestUrl(base_, objectName);
    if (!Configure(url)) return false;

    cut_ = false;
    progressBytes_ = 0;
    // The stall clock starts with the request, so a server that never sends a byte is timed as
    // well.
    started_ = Clock::now();
    lastProgress_ = started_;
    if (curl_multi_add_handle(multi_, request_) != CURLM_OK) return false;
    const bool done = Drive();
    // This also breaks off a transfer that Drive gave up on, and it has to come before the easy
    // handle is cleaned up.
    curl_multi_remove_handle(multi_, request_);

    // Stays 0 when Drive failed, so a 200 whose body then stalled still counts as a failure.
    long status = 0;
    if (done && curl_easy_getinfo(request_, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
      status = 0;
    // Whatever came with a failed request is no reply.
    if (status != 200) replyLength_ = 0;
    // Write stops at kReplySize - 1, which keeps this index inside the array even for a cut reply.
    reply_[replyLength_] = '\0';
    return status == 200;
  }

  std::string_view Reply() const override { return {reply_.data(), replyLength_}; }

  // May come from another thread. The flag is set before the wake-up, so Drive finds it as soon as
  // curl_multi_poll returns instead of sitting out the rest of the 50 ms.
  void Cancel() override {
    cancelled_.store(true);
    if (multi_ != nullptr) curl_multi_wakeup(multi_);
  }

  // Also makes the client usable again after a Cancel; OpenServer has to be called anew before the
  // next Request.
  void CloseHandles() override {
    DropRequest();
    serverOpen_ = false;
    base_.clear();
    cancelled_.store(false);
  }

 private:
  // The first option that fails skips the rest, and Request returns before the transfer starts.
  // libcurl copies the URL but not the post body, which is why kBody has to be a lasting constant.
  bool Configure(const std::string& url) {
    bool ok = curl_easy_setopt(request_, CURLOPT_URL, url.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(request_, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK;
    // A direct connection, whatever proxy the environment names.
    ok = ok && curl_easy_setopt(request_, CURLOPT_PROXY, "") == CURLE_OK;
    // Keeps libcurl from using signals for its time-outs, which would not suit a program with
    // several threads.
    ok = ok && curl_easy_setopt(request_, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    // A cancel during a slow name look-up must not wait for the resolver thread.
    ok = ok && curl_easy_setopt(request_, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(request_, CURLOPT_FORBID_REUSE, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(request_, CURLOPT_HTTP_VERSION,
                                static_cast<long>(CURL_HTTP_VERSION_1_1)) == CURLE_OK;
    ok = ok && curl_easy_setopt(request_, CURLOPT_USERAGENT, kUserAgent) == CURLE_OK;
    ok = ok && curl_easy_setopt(request_, CURLOPT_POST, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(request_, CURLOPT_POSTFIELDS, kBody) == CURLE_OK;
    // sizeof counts the closing zero: 3 - 1 sends the two bytes of "OK".
    ok = ok && curl_easy_setopt(request_, CURLOPT_POSTFIELDSIZE,
                                static_cast<long>(sizeof kBody - 1)) == CURLE_OK;
    if (headers_ != nullptr)
      ok = ok && curl_easy_setopt(request_, CURLOPT_HTTPHEADER, headers_) == CURLE_OK;
    ok = ok && curl_easy_setopt(request_, CURLOPT_WRITEFUNCTION, &CurlHttpClient::Write) ==
                   CURLE_OK;
    ok = ok && curl_easy_setopt(request_, CURLOPT_WRITEDATA, this) == CURLE_OK;
    ok = ok && curl_easy_setopt(request_, CURLOPT_HEADERFUNCTION, &CurlHttpClient::Header) ==
                   CURLE_OK;
    ok = ok && curl_easy_setopt(request_, CURLOPT_HEADERDATA, this) == CURLE_OK;
    // Progress reports are off by default; without this line Progress would never be called.
    ok = ok && curl_easy_setopt(request_, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    ok = ok && curl_easy_setopt(request_, CURLOPT_XFERINFOFUNCTION, &CurlHttpClient::Progress) ==
                   CURLE_OK;
    ok = ok && curl_easy_setopt(request_, CURLOPT_XFERINFODATA, this) == CURLE_OK;
    return ok;
  }

  // Runs the transfer to its end; false when it failed, was cancelled, stalled or ran too long.
  bool Drive() {
    // A finished transfer is looked for before the time limits, so one that ends in the same step
    // as its time-out still succeeds.
    for (;;) {
      if (cancelled_.load()) return false;
      int running = 0;
      // Write, Header and Progress run inside this call, on the requesting thread, so the fields
      // they share with Drive need no lock.
      if (curl_multi_perform(multi_, &running) != CURLM_OK) return false;
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        const CURLcode result = message->data.result;
        // A body longer than the buffer is cut by refusing the rest; that is no failure.
        return result == CURLE_OK || (result == CURLE_WRITE_ERROR && cut_);
      }
      const Clock::time_point now = Clock::now();
      // A slow trickle keeps moving lastProgress_ forward and never stalls; the total limit is
      // what ends it.
      if (now - lastProgress_ > options_.stallTimeout || now - started_ > options_.totalTimeout)
        return false;
      if (curl_multi_poll(multi_, nullptr, 0, kPollMs, nullptr) != CURLM_OK) return false;
    }
  }

  void DropRequest() {
    if (request_ == nullptr) return;
    curl_easy_cleanup(request_);
    request_ = nullptr;
  }

  void Moved() { lastProgress_ = Clock::now(); }

  // Keeps what fits and leaves one byte for the closing zero. With 10 bytes of room and a block of
  // 25, 10 are copied, cut_ is set and 0 is returned; libcurl then ends with CURLE_WRITE_ERROR,
  // which Drive accepts because of cut_. A body that fits exactly is not cut.
  static size_t Write(char* data, size_t size, size_t count, void* self) {
    auto* client = static_cast<CurlHttpClient*>(self);
    const size_t length = size * count;
    const size_t room = kReplySize - 1 - client->replyLength_;
    const size_t taken = std::min(length, room);
    std::memcpy(client->reply_.data() + client->replyLength_, data, taken);
    client->replyLength_ += taken;
    client->Moved();
    if (taken < length) {
      client->cut_ = true;
      return 0;
    }
    return length;
  }

  // The headers are not read, but their arrival counts as progress. Returning anything but the
  // full length would abort the transfer.
  static size_t Header(char* /*data*/, size_t size, size_t count, void* self) {
    static_cast<CurlHttpClient*>(self)->Moved();
    return size * count;
  }

  // libcurl calls this even when nothing has moved, so only a changed byte total resets the stall
  // clock. A nonzero return aborts the transfer.
  static int Progress(void* self, curl_off_t /*dlTotal*/, curl_off_t dlNow,
                      curl_off_t /*ulTotal*/, curl_off_t ulNow) {
    auto* client = static_cast<CurlHttpClient*>(self);
    if (client->cancelled_.load()) return 1;
    if (dlNow + ulNow != client->progressBytes_) {
      client->progressBytes_ = dlNow + ulNow;
      client->Moved();
    }
    return 0;
  }

  HttpOptions options_;
  CURLM* multi_ = nullptr;
  CURL* request_ = nullptr;
  curl_slist* headers_ = nullptr;
  bool serverOpen_ = false;
  std::string base_;
  std::array<char, kReplySize> reply_{};
  size_t replyLength_ = 0;
  bool cut_ = false;
  curl_off_t progressBytes_ = 0;
  Clock::time_point started_{};
  Clock::time_point lastProgress_{};
  // Atomic because Cancel may set it while another thread is inside Request.
  std::atomic<bool> cancelled_{false};
};

}  // namespace

std::unique_ptr<HttpClient> CreateHttpClient(const HttpOptions& options) {
  static std::once_flag once;
  // libcurl's global set-up has to be finished before the first handle is made; call_once makes a
  // second thread wait for it.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  return std::make_unique<CurlHttpClient>(options);
}

}  // namespace zintaro::platform
