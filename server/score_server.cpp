// HTTP routes of the score server, with its limits and its request log.
#include "score_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "connection_queue.h"

namespace zintaro::server {

namespace {

// The library matches routes as regular expressions, so the dot is escaped.
constexpr const char* kScriptRoute = R"(/highscorescript/highscore\.asp)";
constexpr size_t kMaxTargetLength = 2048;
constexpr size_t kMaxBodyLength = 64;
constexpr const char* kBody = "OK";
constexpr size_t kMaxLoggedLength = 64;
// The game makes one request an exchange; an idle kept-alive connection only holds a slot.
constexpr int kKeepAliveSeconds = 2;
// The library listens with a backlog of five, too short for a handful of clients connecting at
// the same moment: the rest lose their first SYN and wait a second to try again.
constexpr int kListenBacklog = 512;

// What the handler saw, for the log line written after the reply; the log never carries the
// query string, since the check value in it would give the check's constants away over time.
thread_local std::string requestNote;

void Answer(httplib::Response& response, int status, const std::string& text) {
  response.status = status;
  response.set_content(text + "\n", "text/plain");
}

// Text from the peer goes into the log only as printable characters, and not too much of it.
std::string Printable(std::string_view text) {
  if (text.empty()) return "-";
  std::string out;
  for (char c : text.substr(0, kMaxLoggedLength)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
  if (text.size() > kMaxLoggedLength) out += "...";
  return out;
}

std::string UtcNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

std::string ReasonFor(int status) {
  switch (status) {
    case 400: return "bad request";
    case 404: return "not found";
    case 413: return "body too long";
    case 414: return "request target too long";
    default: return "refused";
  }
}

}  // namespace

ScoreServer::ScoreServer(ScoreStore& storeValue, ServerSettings settingsValue, LogSink logValue)
    : settings(std::move(settingsValue)),
      log(std::move(logValue)),
      desk(storeValue, settings.service, settings.ratePerMinute),
      http(std::make_unique<httplib::Server>()) {
  const auto maxConnections = settings.maxConnections;
  // The library takes ownership of the queue it is handed.
  http->new_task_queue = [maxConnections] {
    return std::make_unique<ConnectionQueue>(maxConnections).release();
  };
  http->set_payload_max_length(kMaxBodyLength);
  http->set_read_timeout(settings.timeoutSeconds);
  http->set_write_timeout(settings.timeoutSeconds);
  http->set_keep_alive_timeout(std::min(settings.timeoutSeconds, kKeepAliveSeconds));
  http->set_tcp_nodelay(true);
  http->set_socket_options([this](socket_t socket) {
    httplib::default_socket_options(socket);
    listenSocket = socket;  // the last one offered is the one that was bound
  });

  // Runs after the headers are read and before any body is: limits on the request as a whole.
  http->set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
    requestNote.clear();
    if (ConnectionQueue::Refusing()) {
      Answer(response, 503, "busy");
      response.set_header("Connection", "close");
    } else if (request.target.size() > kMaxTargetLength) {
      Answer(response, 414, "request target too long");
    } else if (request.has_header("Transfer-Encoding")) {
      // A chunked body would escape the body length limit.
      Answer(response, 411, "body needs a length");
    } else if (request.has_header("Content-Encoding")) {
      // A few compressed bytes can unpack to a great many.
      Answer(response, 415, "encoded body");
    } else {
      return httplib::Server::HandlerResponse::Unhandled;
    }
    return httplib::Server::HandlerResponse::Handled;
  });
  http->Post(kScriptRoute, [this](const httplib::Request& request, httplib::Response& response) {
    Handle(request, response);
  });
  http->set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (response.body.empty()) Answer(response, response.status, ReasonFor(response.status));
  });
  http->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
    Log(request, response);
  });
}

ScoreServer::~ScoreServer() = default;

int ScoreServer::Bind(const std::string& host, int port) {
  const int bound = port == 0 ? http->bind_to_any_port(host)
                              : (http->bind_to_port(host, port) ? port : -1);
  // Listening again on a listening socket only changes its backlog.
  if (bound > 0 && listenSocket >= 0) ::listen(listenSocket, kListenBacklog);
  return bound;
}

bool ScoreServer::Run() {
  runCalled = true;
  bool served = true;
  if (!stopRequested) served = http->listen_after_bind();
  runEnded = true;
  return served;
}

void ScoreServer::Stop() {
  stopRequested = true;
  if (!runCalled) return;  // Run will see the request and not start
  // The library only stops a server that is already listening, so wait for that moment.
  while (!http->is_running() && !runEnded)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  http->stop();
}

void ScoreServer::Handle(const httplib::Request& request, httplib::Response& response) {
  if (request.body != kBody) {
    Answer(response, 400, "body must be OK");
    return;
  }
  DeskReply reply = desk.Answer(request.remote_addr, request.params);
  requestNote = std::move(reply.note);
  if (reply.status != 200) {
    Answer(response, reply.status, reply.body);
    return;
  }
  response.status = 200;
  response.set_content(reply.body, "text/plain");
}

void ScoreServer::Log(const httplib::Request& request, const httplib::Response& response) {
  if (!log) return;
  std::string line = UtcNow() + " " + Printable(request.remote_addr) + " " +
                     Printable(request.method) + " " + Printable(request.path) + " " +
                     std::to_string(response.status);
  if (!requestNote.empty()) {
    line += " " + requestNote;
  } else if (response.status != 200) {
    std::string_view reason = response.body;
    while (!reason.empty() && reason.back() == '\n') reason.remove_suffix(1);
    line += " " + Printable(reason);
  }
  requestNote.clear();
  log(line);
}

}  // namespace zintaro::server
