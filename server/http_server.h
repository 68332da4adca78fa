// The server's HTTP layer: connections on a few event loops, strict requests, answers in order.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "http_request.h"
#include "request_reader.h"

namespace zintaro::server {

struct HttpSettings {
  RequestLimits request;
  size_t maxConnections = 16384;  // held at once; a connection beyond is answered 503
  // Held at once from one address. One more from it closes that address's connection that has
  // waited longest between requests or in the middle of one; when all of them are being
  // answered, the newcomer is answered 503. IPv6 addresses count by their first 64 bits.
  size_t maxPerAddress = 64;
  int requestSeconds = 5;  // from a request's first byte to its last, and to write an answer
  int idleSeconds = 10;    // a connection between requests, or before its first, is closed then
  // What all connections together may hold of requests still arriving; a connection that would
  // hold more is answered 503. It bounds the server's memory whatever clients send.
  size_t bufferBudget = size_t{16} << 20;
  int workers = 4;  // threads that run the routes, so a slow one does not hold up the loop
  // Event loops, each on a thread of its own, that the connections are dealt out to in turn;
  // the caps above hold for all of them together.
  int threads = 1;
};

// Gives the answer to one request; runs on a worker thread, several at once.
using HttpHandler = std::function<HttpResponse(const HttpRequest& request)>;

// Gives the answer to one request later, from any thread, once.
using HttpReply = std::function<void(HttpResponse response)>;

// Runs on the thread of the request's event loop first, for answers that need no waiting: it
// answers through reply (at once, or later once what it waits for is done, without holding the
// thread), or returns false to leave the request to the handler on a worker.
using HttpFrontHandler = std::function<bool(const HttpRequest& request, const HttpReply& reply)>;

// Hears of every answer sent, refusals of unreadable requests among them (their request holds
// what was read of it); runs on the thread of the connection's event loop, so several loops may
// call it at once.
using HttpLogger = std::function<void(const HttpRequest& request, const HttpResponse& response)>;

// Runs on the thread of an event loop once after a turn of it in which answers were sent, before
// it waits for more: what the logger gathered on that thread can be handed on in one piece.
using HttpTurnDone = std::function<void()>;

class HttpServer {
 public:
  HttpServer(HttpSettings settings, HttpHandler handler, HttpLogger logger);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds the address, a name or an IPv4 or IPv6 address; returns the port, the one the
  // system picked when port is 0, or -1.
  int Bind(const std::string& host, int port);

  // Serves on the bound address until Stop; false when serving failed.
  bool Run();

  // Safe from any thread and at any time, even before Run has started. Requests being answered
  // are answered; connections between requests, or in the middle of one, are closed.
  void Stop();

  // Sets the front handler; before Run only.
  void SetFront(HttpFrontHandler front);

  // Sets what runs after a loop's turn of answers; before Run only.
  void SetTurnDone(HttpTurnDone done);

  // Client connections open at this moment, from any thread.
  size_t OpenConnections() const;

 private:
  std::unique_ptr<struct HttpCore> core;
  std::atomic<bool> stopRequested{false};
};

}  // namespace zintaro::server
