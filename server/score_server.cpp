// The score server's routes, with its limits and its request log.
#include "score_server.h"

#include <chrono>
#include <ctime>

namespace zintaro::server {

namespace {

constexpr std::string_view kScriptPath = "/highscorescript/highscore.asp";
constexpr std::string_view kHealthPath = "/healthz";
constexpr std::string_view kMetricsPath = "/metrics";
constexpr const char* kBody = "OK";
constexpr size_t kMaxLoggedLength = 64;

// The request log's lines of this thread's event loop since its last turn ended. A loop's
// thread serves one server, and hands its lines on before it serves another.
thread_local std::vector<std::string> gathered;

// Text from the peer goes into the log only as printable characters, and not too much of it;
// a space before it parts it from what the line holds already.
void AddPrintable(std::string& line, std::string_view text) {
  line += ' ';
  if (text.empty()) {
    line += '-';
    return;
  }
  for (char c : text.substr(0, kMaxLoggedLength)) line += (c >= 0x20 && c < 0x7F) ? c : '?';
  if (text.size() > kMaxLoggedLength) line += "...";
}

// Written anew once a second on each thread, not for every line.
const std::string& UtcNow() {
  thread_local std::time_t shown = -1;
  thread_local std::string text;
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  if (now != shown) {
    std::tm parts{};
    gmtime_r(&now, &parts);
    char written[32] = {};
    std::strftime(written, sizeof written, "%Y-%m-%dT%H:%M:%SZ", &parts);
    text = written;
    shown = now;
  }
  return text;
}

HttpResponse ResponseTo(DeskReply reply) {
  if (reply.status != 200) return Refusal(reply.status, reply.body);
  HttpResponse response;
  response.body = std::move(reply.body);
  // The log never carries the query string, since the check value in it would give the
  // check's constants away over time.
  response.logNote = std::move(reply.note);
  return response;
}

}  // namespace

ScoreServer::ScoreServer(ScoreStore& storeValue, ServerSettings settingsValue, LogSink logValue,
                         LogBatchSink logBatchValue)
    : settings(std::move(settingsValue)),
      log(std::move(logValue)),
      logBatch(std::move(logBatchValue)),
      desk(storeValue, settings.service, settings.ratePerMinute) {
  if (!settings.webFolder.empty()) files = std::make_unique<StaticFiles>(settings.webFolder);
  HttpSettings http_settings;
  http_settings.maxConnections = settings.maxConnections;
  http_settings.maxPerAddress = settings.maxPerAddress;
  http_settings.requestSeconds = settings.timeoutSeconds;
  http_settings.idleSeconds = settings.idleSeconds;
  http_settings.threads = settings.threads;
  http = std::make_unique<HttpServer>(
      http_settings, [this](const HttpRequest& request) { return Route(request); },
      [this](const HttpRequest& request, const HttpResponse& response) { Log(request, response); });
  http->SetFront(
      [this](const HttpRequest& request, const HttpReply& reply) { return Front(request, reply); });
  http->SetTurnDone([this] { HandOnLog(); });
}

ScoreServer::~ScoreServer() = default;

int ScoreServer::Bind(const std::string& host, int port) { return http->Bind(host, port); }

bool ScoreServer::Run() { return http->Run(); }

void ScoreServer::Stop() { http->Stop(); }

HttpResponse ScoreServer::Route(const HttpRequest& request) {
  const auto start = std::chrono::steady_clock::now();
  HttpResponse response;
  if (request.Header("Content-Encoding") != nullptr) {
    // A few compressed bytes can unpack to a great many.
    response = Refusal(415, "encoded body");
  } else if (request.path == kScriptPath && request.method == "POST") {
    response = Score(request);
  } else if (request.path == kHealthPath && request.method == "GET") {
    response = Health();
  } else if (request.path == kMetricsPath && request.method == "GET") {
    response.contentType = "text/plain; version=0.0.4";
    response.body = metrics.Text(http->OpenConnections(), desk.StoreErrors());
  } else if (files != nullptr && request.method == "GET") {
    // The page of the web build comes from the same origin as the script, so that it may read
    // the script's answers.
    response = files->Get(request.path);
  } else {
    response = Refusal(404, "not found");
  }
  metrics.Took(std::chrono::steady_clock::now() - start);
  return response;
}

// Requests of the score script that need no store read are answered from the event loop, and
// submissions wait for their transaction without holding a thread.
bool ScoreServer::Front(const HttpRequest& request, const HttpReply& reply) {
  if (request.path != kScriptPath || request.method != "POST" || request.body != kBody ||
      request.Header("Content-Encoding") != nullptr) {
    return false;
  }
  const auto start = std::chrono::steady_clock::now();
  return desk.AnswerSoon(ClientOf(request), request.params, [this, reply, start](DeskReply answer) {
    metrics.Took(std::chrono::steady_clock::now() - start);
    reply(ResponseTo(std::move(answer)));
  });
}

HttpResponse ScoreServer::Score(const HttpRequest& request) {
  if (request.body != kBody) return Refusal(400, "body must be OK");
  return ResponseTo(desk.Answer(ClientOf(request), request.params));
}

HttpResponse ScoreServer::Health() {
  if (!desk.Healthy()) return Refusal(503, "score table unavailable");
  HttpResponse response;
  response.body = "ok\n";
  return response;
}

std::string ScoreServer::ClientOf(const HttpRequest& request) const {
  if (settings.trustedProxies.Empty()) return request.peer;
  std::vector<std::string_view> forwarded;
  for (const auto& [name, value] : request.headers) {
    if (SameLetters(name, "X-Forwarded-For")) forwarded.push_back(value);
  }
  return settings.trustedProxies.ClientOf(request.peer, forwarded);
}

void ScoreServer::Log(const HttpRequest& request, const HttpResponse& response) {
  std::string_view reason = response.body;
  while (!reason.empty() && reason.back() == '\n') reason.remove_suffix(1);
  const std::string_view route = request.path == kScriptPath
                                     ? (IsSubmission(request.params) ? "submit" : "fetch")
                                 : request.path == kHealthPath  ? "healthz"
                                 : request.path == kMetricsPath ? "metrics"
                                                                : "other";
  metrics.Answered(route, response.status, response.status == 200 ? "" : reason);
  if (!log && !logBatch) return;
  const std::string client = ClientOf(request);
  std::string line;
  line.reserve(128);
  line += UtcNow();
  AddPrintable(line, client);
  AddPrintable(line, request.method);
  AddPrintable(line, request.path);
  line += ' ';
  line += std::to_string(response.status);
  if (!response.logNote.empty()) {
    line += ' ';
    line += response.logNote;
  } else if (response.status != 200) {
    AddPrintable(line, reason);
  }
  if (client != request.peer) {
    line += " via";
    AddPrintable(line, request.peer);
  }
  gathered.push_back(std::move(line));
}

void ScoreServer::HandOnLog() {
  if (logBatch) {
    logBatch(gathered);
    return;
  }
  for (const std::string& line : gathered) log(line);
  gathered.clear();
}

}  // namespace zintaro::server
