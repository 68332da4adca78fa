// The score server's HTTP side: routes, limits and logging around the store and the rules.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "score_desk.h"
#include "score_service.h"
#include "score_store.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace zintaro::server {

struct ServerSettings {
  ServiceSettings service;
  int ratePerMinute = 30;       // submissions a minute from one address
  size_t maxConnections = 256;  // connections held at once; those beyond are answered 503
  int timeoutSeconds = 5;       // for reading a request and writing a reply
};

class ScoreServer {
 public:
  ScoreServer(ScoreStore& store, ServerSettings settings, LogSink log);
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
  void Handle(const httplib::Request& request, httplib::Response& response);
  void Log(const httplib::Request& request, const httplib::Response& response);

  const ServerSettings settings;
  const LogSink log;
  ScoreDesk desk;
  std::unique_ptr<httplib::Server> http;
  int listenSocket = -1;
  std::atomic<bool> runCalled{false};
  std::atomic<bool> runEnded{false};
  std::atomic<bool> stopRequested{false};
};

}  // namespace zintaro::server
