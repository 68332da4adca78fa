// The score server's routes: the score script, with its limits and its request log.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "http_request.h"
#include "http_server.h"
#include "score_desk.h"
#include "score_service.h"
#include "score_store.h"
#include "static_files.h"
#include "server_metrics.h"
#include "trusted_proxies.h"

namespace zintaro::server {

struct ServerSettings {
  ServiceSettings service;
  int ratePerMinute = 30;         // submissions a minute from one address
  size_t maxConnections = 16384;  // connections held at once; those beyond are answered 503
  size_t maxPerAddress = 64;      // connections held at once from one address
  int timeoutSeconds = 5;         // for a request to arrive whole, and for its answer to go out
  int idleSeconds = 10;           // a connection without a request is closed after it
  int threads = 1;                // event loops the connections are dealt out to
  std::string webFolder;          // served to GET requests (the game's web build); empty: none
  TrustedProxies trustedProxies;  // whose X-Forwarded-For names the client
};

// Takes several lines of the request log at once, in their order, and leaves lines empty.
using LogBatchSink = std::function<void(std::vector<std::string>& lines)>;

class ScoreServer {
 public:
  // The request log's lines are gathered on each event loop and handed on after each of its
  // turns: to logBatch all at once when it is set, else to log one by one.
  ScoreServer(ScoreStore& store, ServerSettings settings, LogSink log, LogBatchSink logBatch = {});
  ~ScoreServer();
  ScoreServer(const ScoreServer&) = delete;
  ScoreServer& operator=(const ScoreServer&) = delete;

  // Binds the address; returns the port, the one the system picked when port is 0, or -1.
  int Bind(const std::string& host, int port);

  // Serves on the bound address until Stop; false when serving failed.
  bool Run();

  // Safe from any thread and at any time, even before Run has started.
  void Stop();

 private:
  HttpResponse Route(const HttpRequest& request);
  bool Front(const HttpRequest& request, const HttpReply& reply);
  HttpResponse Score(const HttpRequest& request);
  HttpResponse Health();
  void Log(const HttpRequest& request, const HttpResponse& response);
  void HandOnLog();
  // The client the request speaks for: its peer, or who a trusted proxy says it is.
  std::string ClientOf(const HttpRequest& request) const;

  const ServerSettings settings;
  const LogSink log;
  const LogBatchSink logBatch;
  ScoreDesk desk;
  ServerMetrics metrics;
  std::unique_ptr<HttpServer> http;
  std::unique_ptr<StaticFiles> files;
};

}  // namespace zintaro::server
