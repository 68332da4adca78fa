// The score exchange's worker, its two requests and the reading of the server's reply.
#include "net/score_client.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "score_settings.h"

namespace zintaro {
namespace {

// White space as the C library's classification in the "C" locale has it.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

class ReplyReader {
 public:
  // The reply is text: a zero byte ends it, as it ends the received bytes.
  explicit ReplyReader(std::string_view reply) : text_(reply.substr(0, reply.find('\0'))) {}

  // A number in the syntax of "%i". Out-of-range values stop at the nearest end of the signed
  // 32-bit range.
  bool Score(int32_t& value) {
    SkipSpace();
    size_t at = pos_;
    bool negative = false;
    if (at < text_.size() && (text_[at] == '+' || text_[at] == '-')) negative = text_[at++] == '-';
    int base = 10;
    if (at < text_.size() && text_[at] == '0') {
      base = 8;
      // "0x" counts only with a hex digit after it; otherwise the 0 is the number.
      if (at + 2 < text_.size() && (text_[at + 1] == 'x' || text_[at + 1] == 'X') &&
          DigitValue(text_[at + 2]) < 16) {
        base = 16;
        at += 2;
      }
    }
    const size_t first = at;
    uint64_t magnitude = 0;
    constexpr uint64_t kCap = uint64_t{1} << 32;
    while (at < text_.size() && DigitValue(text_[at]) < base) {
      magnitude = magnitude * static_cast<uint64_t>(base) +
                  static_cast<uint64_t>(DigitValue(text_[at]));
      if (magnitude > kCap) magnitude = kCap;
      ++at;
    }
    if (at == first) return false;
    const int64_t signedValue = negative ? -static_cast<int64_t>(magnitude)
                                         : static_cast<int64_t>(magnitude);
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    value = static_cast<int32_t>(std::clamp(signedValue, kMin, kMax));
    pos_ = at;
    return true;
  }

  // A run of characters without white space, consumed whole.
  bool Name(std::string_view& name) {
    SkipSpace();
    const size_t first = pos_;
    while (pos_ < text_.size() && !IsSpace(text_[pos_])) ++pos_;
    name = text_.substr(first, pos_ - first);
    return !name.empty();
  }

 private:
  void SkipSpace() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

// Everything but letters, digits and "-._~" is sent as %XX, so that no name can add a
// parameter or cut the query short.
std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

}  // namespace

std::vector<HighscoreEntry> ReplyEntries(std::string_view reply) {
  ReplyReader reader(reply);
  std::vector<HighscoreEntry> read;
  for (int pair = 0; pair < HighscoreTable::kEntryCount; ++pair) {
    HighscoreEntry entry{};
    std::string_view name;
    if (!reader.Score(entry.score) || !reader.Name(name)) break;
    CopyHighscoreName(entry.name, name);
    read.push_back(entry);
  }
  // Pairs come from the tenth place upwards, and no game scores below zero.
  std::erase_if(read, [](const HighscoreEntry& entry) { return entry.score < 0; });
  std::reverse(read.begin(), read.end());
  return read;
}

void ParseReply(std::string_view reply, HighscoreTable& table) {
  table.Merge(ReplyEntries(reply));
}

ScoreClient::ScoreClient(std::string_view gameIdentifier, std::string_view server,
                         HighscoreTable& table, platform::Connection& connection,
                         std::unique_ptr<platform::HttpClient> http)
    : gameIdentifier_(gameIdentifier),
      serverValid_(ParseServerAddress(server, server_)),
      http_(std::move(http)),
      connections_(connection),
      table_(table) {}

ScoreClient::~ScoreClient() { Shutdown(); }

bool ScoreClient::Start(ExchangeListener& screen) {
  if (running_.load()) return false;
  // The last exchange has done its work and at most sends its final status.
  if (worker_.joinable()) worker_.join();
  screen_ = &screen;
  running_.store(true);
  if (http_ != nullptr && http_->InBackground()) {
    std::string objectName;
    if (Prepare(objectName)) {
      http_->Begin(objectName);
      awaiting_ = true;
    } else {
      Finish(false);
    }
    return true;
  }
  try {
    worker_ = std::thread([this] { WorkerBody(); });
  } catch (const std::system_error&) {
    running_.store(false);
    return false;
  }
  return true;
}

void ScoreClient::Step() {
  if (!awaiting_) return;
  const platform::HttpClient::Progress progress = http_->Poll();
  if (progress == platform::HttpClient::Progress::Running) return;
  awaiting_ = false;
  Finish(progress == platform::HttpClient::Progress::Succeeded);
}

void ScoreClient::Shutdown() {
  // Raised first, so that a worker still bringing the connection up gives it back itself
  // instead of storing it after the release below.
  cancelled_.store(true);
  if (http_ != nullptr) http_->Cancel();
  ReleaseConnection();
  if (worker_.joinable()) worker_.join();
  awaiting_ = false;
  running_.store(false);
  if (http_ != nullptr) http_->CloseHandles();
  cancelled_.store(false);
}

void ScoreClient::WorkerBody() {
  std::string objectName;
  const bool requested = Prepare(objectName) && http_->Request(objectName);
  Finish(requested);
}

bool ScoreClient::Prepare(std::string& objectName) {
  Report(ExchangeStatus::Connecting);
  if (!OpenConnection()) return false;
  Report(ExchangeStatus::Exchanging);
  return serverValid_ && http_ != nullptr && http_->OpenServer(server_.host, server_.port) &&
         ObjectName(objectName);
}

void ScoreClient::Finish(bool requested) {
  // A request that got through just as it was cancelled changes nothing.
  const bool ok = requested && !cancelled_.load();
  if (ok) {
    ParseReply(http_->Reply(), table_);
    table_.newEntryIndex = -1;
  }
  // Done before the last status goes out, so that a screen which sees it may start the next
  // exchange at once; Start then waits for this thread to return.
  running_.store(false);
  Report(ok ? ExchangeStatus::Complete : ExchangeStatus::Failed);
}

void ScoreClient::Report(ExchangeStatus status) {
  if (!cancelled_.load()) screen_->Notify(static_cast<int32_t>(status));
}

bool ScoreClient::OpenConnection() {
  platform::ConnectionHandle stale = platform::kNoConnection;
  {
    std::lock_guard lock(connectionMutex_);
    if (connection_ != platform::kNoConnection &&
        connections_.Status(connection_) == platform::kConnectionConnected)
      return true;
    stale = connection_;
    connection_ = platform::kNoConnection;
  }
  if (stale != platform::kNoConnection) connections_.Release(stale, kReleaseCacheValue);

  platform::ConnectionHandle fresh = platform::kNoConnection;
  if (connections_.Establish(fresh, kConnectTimeoutMs) < 0) return false;
  {
    std::lock_guard lock(connectionMutex_);
    if (!cancelled_.load()) {
      connection_ = fresh;
      return true;
    }
  }
  connections_.Release(fresh, kReleaseCacheValue);
  return false;
}

void ScoreClient::ReleaseConnection() {
  platform::ConnectionHandle held = platform::kNoConnection;
  {
    std::lock_guard lock(connectionMutex_);
    held = connection_;
    connection_ = platform::kNoConnection;
  }
  if (held != platform::kNoConnection) connections_.Release(held, kReleaseCacheValue);
}

bool ScoreClient::ObjectName(std::string& objectName) const {
  objectName = "highscorescript/highscore.asp?game=" + PercentEncode(gameIdentifier_);
  const int32_t i = table_.newEntryIndex;
  if (!table_.SubmitPending()) return true;
  if (i < 0 || i >= HighscoreTable::kEntryCount) return false;
  const HighscoreEntry& entry = table_.entries[static_cast<size_t>(i)];
  const int32_t check =
      SubmissionCheckValue(entry.score, build::kCheckMultiplier, build::kCheckAddend);
  objectName += "&init=" + PercentEncode(HighscoreNameText(entry.name)) +
                "&score=" + std::to_string(entry.score) + "&special=" + std::to_string(check);
  return true;
}

}  // namespace zintaro
