// Connections, timers and answers of the HTTP layer, on a few Boost.Asio event loops.
//
// Every connection is a small record on one loop's thread, which the acceptor hands it to in
// turn: it costs no thread while it waits, reads into a few bytes of its own and on into a
// buffer its loop shares, and holds only what it has read of the one request it is on. A
// complete request goes to a worker; the connection reads nothing more until its answer is
// written, so pipelined requests are answered one by one in order and a client that does not
// read its answers stops being read. Each phase has its deadline. The caps on connections and
// on what requests still arriving hold are counted for all loops together.
#include "http_server.h"

#include <boost/asio.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace zintaro::server {

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using ErrorCode = boost::system::error_code;

// Bytes of a connection's input not yet read as a request: pipelined requests wait here while
// the one before them is answered.
constexpr size_t kMaxPending = 16384;
// Bytes each connection reads into by itself; more go on into its loop's scratch.
constexpr size_t kInbox = 256;
// After a last answer the server stops sending and reads what the client still sends, so that
// closing with unread input (which resets the connection) does not throw the answer away
// before the client has read it: a client that sent megabytes of headers at once still reads
// its 431. Bounded in time and bytes, so a client that floods is simply closed.
constexpr auto kLingerTime = std::chrono::seconds(2);
constexpr size_t kMaxLingerBytes = size_t{64} << 20;
constexpr size_t kDrainReadsATurn = 4;
// Connections over the caps are answered busy on the spot; so many of them at most linger.
constexpr size_t kMaxRefusing = 1024;
constexpr auto kAcceptPause = std::chrono::milliseconds(50);
constexpr int kListenBacklog = 4096;
constexpr int kAcceptsATurn = 256;
constexpr int kMaxThreads = 64;

const char* StatusText(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
  }
}

// Written into one string of the size it needs, with no pieces made and joined on the way.
std::string Serialize(const HttpResponse& response, bool close, bool withBody) {
  std::string out;
  size_t size = 128 + response.contentType.size() + (withBody ? response.body.size() : 0);
  for (const auto& [name, value] : response.headers) size += name.size() + value.size() + 4;
  out.reserve(size);
  const auto field = [&out](std::string_view name, std::string_view value) {
    out += name;
    out += ": ";
    out += value;
    out += "\r\n";
  };
  out += "HTTP/1.1 ";
  out += std::to_string(response.status);
  out += ' ';
  out += StatusText(response.status);
  out += "\r\n";
  if (!response.contentType.empty()) field("Content-Type", response.contentType);
  field("Content-Length", std::to_string(response.body.size()));
  for (const auto& [name, value] : response.headers) field(name, value);
  if (close) field("Connection", "close");
  out += "\r\n";
  if (withBody) out += response.body;
  return out;
}

// An IPv4 client on a dual socket is still the same address as over IPv4.
std::string AddressText(const asio::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
  }
  return address.to_string();
}

// The client an address stands for when connections are counted: an IPv4 address, or the
// first half of an IPv6 one, since one machine is usually given a whole /64 to choose from.
std::string ClientOf(const asio::ip::address& address, const std::string& text) {
  if (!address.is_v6() || address.to_v6().is_v4_mapped()) return text;
  asio::ip::address_v6::bytes_type bytes = address.to_v6().to_bytes();
  std::fill(bytes.begin() + 8, bytes.end(), static_cast<unsigned char>(0));
  return asio::ip::address_v6(bytes).to_string() + "/64";
}

struct Connection;

}  // namespace

struct HttpLoop;

// What every loop shares: the routes, the workers and the counts the caps are kept by.
struct HttpCore {
  HttpCore(HttpSettings settingsValue, HttpHandler handlerValue, HttpLogger loggerValue);

  void Accept();
  HttpLoop& NextLoop();
  void Hand(HttpLoop& target, tcp::socket socket);
  // The address's connection that is least use to it, claimed so that it is not answered any
  // more; census held.
  Connection* Evict(std::vector<Connection*>& mates);
  void Log(const HttpRequest& request, const HttpResponse& response) {
    if (logger) logger(request, response);
  }

  const HttpSettings settings;
  const HttpHandler handler;
  HttpFrontHandler front;
  HttpTurnDone turnDone;
  const HttpLogger logger;
  std::vector<std::unique_ptr<HttpLoop>> loops;  // the first also accepts
  std::optional<tcp::acceptor> acceptor;
  std::optional<asio::steady_timer> acceptPause;
  size_t nextLoop = 0;  // the acceptor's turn, on the first loop's thread
  asio::thread_pool workers;
  std::atomic<size_t> open{0};       // connections held by every loop, for any thread to read
  std::atomic<size_t> heldBytes{0};  // what requests still arriving hold, all loops together

  std::mutex census;  // guards what follows
  std::unordered_map<std::string, std::vector<Connection*>> byAddress;
  size_t counted = 0;   // connections held under the caps
  size_t refusing = 0;  // those answered busy and not counted
};

// One event loop on a thread of its own, and the connections it was handed.
struct HttpLoop {
  explicit HttpLoop(HttpCore& coreValue) : core(coreValue), settings(core.settings) {}

  void Adopt(std::shared_ptr<Connection> connection);
  void BeginStop();
  void Forget(Connection& connection);
  // An answer went out: the turn's end is told of once, after the handlers waiting now.
  void Answered() {
    if (turnEndAhead || !core.turnDone) return;
    turnEndAhead = true;
    asio::post(io, [this] {
      turnEndAhead = false;
      core.turnDone();
    });
  }

  HttpCore& core;
  const HttpSettings& settings;
  asio::io_context io{1};
  // Keeps a loop with no connection yet running until the server stops.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> kept;
  std::unordered_map<Connection*, std::shared_ptr<Connection>> connections;
  bool stopping = false;
  bool turnEndAhead = false;
  std::array<char, 16384> scratch{};  // reads beyond a connection's inbox, and lingering ones
};

namespace {

enum class Phase {
  Idle,       // before a request's first byte
  Reading,    // some of a request has arrived
  Serving,    // a worker is answering it
  Writing,    // the answer is going out
  Lingering,  // the last answer is out; reading what still comes before closing
  Closed,
  Evicted,    // seen only by other loops: a newer connection from the address took its place
};

struct Connection : std::enable_shared_from_this<Connection> {
  Connection(HttpLoop& loopValue, tcp::socket socketValue, std::string peerValue,
             std::string clientValue)
      : loop(loopValue),
        socket(std::move(socketValue)),
        timer(loop.io),
        peer(std::move(peerValue)),
        client(std::move(clientValue)),
        reader(loop.settings.request) {}

  void Start() { Advance(); }
  void Advance(std::string_view fresh = {});
  void Read();
  void OnRead(const ErrorCode& error, size_t got, size_t room);
  void OnReadable(const ErrorCode& error);  // while lingering
  void Serve();
  void Answer(const HttpRequest& request, const HttpResponse& response);
  void OnWritten(const ErrorCode& error);
  void Refuse(int status, const std::string& reason);
  void RefuseBusy();
  void Linger();
  void Drain();
  void Close();
  void Arm(Clock::duration after);  // the phase's deadline from now
  void SetTimer(Clock::time_point at);
  void OnTimeout();
  void Account();
  // False when the connection was evicted meanwhile: it is closed soon, and answers nothing.
  bool EnterPhase(Phase next) {
    Phase before = phase;
    phase = next;
    since = Clock::now();
    sharedSince.store(since.time_since_epoch().count(), std::memory_order_relaxed);
    return sharedPhase.compare_exchange_strong(before, next);
  }

  HttpLoop& loop;
  tcp::socket socket;
  asio::steady_timer timer;
  const std::string peer;
  const std::string client;  // what the cap per address counts this connection under
  Phase phase = Phase::Idle;
  Clock::time_point since = Clock::now();
  // The phase and its start as a loop admitting another connection from the address sees them;
  // that loop claims this one for eviction by setting Evicted, only from a phase it may evict.
  std::atomic<Phase> sharedPhase{Phase::Idle};
  std::atomic<Clock::rep> sharedSince{since.time_since_epoch().count()};
  RequestReader reader;
  std::array<char, kInbox> inbox{};  // what a fetch sends fits, in one read
  std::string pending;
  std::string out;
  bool peerDone = false;  // the client has shut its side: no more requests will come
  bool closeAfterWrite = false;
  bool counted = true;    // false for a connection that was only answered busy
  bool waiting = false;   // a wait for input is under way
  size_t held = 0;
  size_t lingered = 0;
  Clock::time_point deadline = Clock::time_point::max();  // max: none
  Clock::time_point timerAt = Clock::time_point::max();   // when the timer goes off; max: unset
  unsigned generation = 0;  // a timer set before the latest setting is stale
};

// Only the deadline moves with each phase. The timer is set anew when the deadline comes
// before it, and otherwise goes off when it was set for and is set on to the deadline from
// there: a connection that asks again and again moves its timer once in a while, not twice a
// request.
void Connection::Arm(Clock::duration after) {
  deadline = Clock::now() + after;
  if (deadline < timerAt) SetTimer(deadline);
}

void Connection::SetTimer(Clock::time_point at) {
  const unsigned armed = ++generation;
  timerAt = at;
  timer.expires_at(at);
  timer.async_wait([self = shared_from_this(), armed](const ErrorCode& error) {
    if (error || armed != self->generation || self->phase == Phase::Closed) return;
    self->timerAt = Clock::time_point::max();
    if (self->deadline == Clock::time_point::max()) return;
    if (Clock::now() < self->deadline) {
      self->SetTimer(self->deadline);
    } else {
      self->OnTimeout();
    }
  });
}

void Connection::OnTimeout() {
  switch (phase) {
    case Phase::Reading:
      Refuse(408, "request timeout");
      return;
    case Phase::Idle:
    case Phase::Serving:
    case Phase::Writing:
    case Phase::Lingering:
    case Phase::Closed:
    case Phase::Evicted:
      Close();
      return;
  }
}

void Connection::Account() {
  const size_t now = reader.HeldBytes() + pending.capacity();
  if (now != held) loop.core.heldBytes.fetch_add(now - held);  // wraps round when it shrinks
  held = now;
}

// Reads as much of a request as has arrived, and acts on what it makes. Fresh bytes are read
// where they landed; only what is left over after a complete request is kept.
void Connection::Advance(std::string_view fresh) {
  if (pending.empty()) {
    pending.assign(fresh.substr(reader.Feed(fresh)));
  } else {
    pending.append(fresh);
    pending.erase(0, reader.Feed(pending));
  }
  if (pending.empty()) std::string().swap(pending);
  switch (reader.Current()) {
    case RequestReader::State::Complete:
      Serve();
      return;
    case RequestReader::State::Refused:
      Refuse(reader.RefusalStatus(), reader.RefusalReason());
      return;
    case RequestReader::State::Incomplete:
      break;
  }
  if (!reader.Started()) {
    if (phase != Phase::Idle) {
      EnterPhase(Phase::Idle);
      std::string().swap(pending);
      Arm(std::chrono::seconds(loop.settings.idleSeconds));
    }
  } else if (phase != Phase::Reading) {
    EnterPhase(Phase::Reading);
    Arm(std::chrono::seconds(loop.settings.requestSeconds));
  }
  if (peerDone || loop.stopping) {
    Close();
    return;
  }
  Account();
  // The one that grows past the budget is turned away, not a newcomer that holds nothing yet.
  if (reader.Started() && loop.core.heldBytes.load() > loop.settings.bufferBudget) {
    RefuseBusy();
    return;
  }
  Read();
}

// The loop's own wait reads into the connection's few bytes of inbox: a wait that only asks
// whether the socket is readable has the system watch it anew each time, one call more for
// every request, and a read that found the socket empty once more costs another. A request
// that fills the inbox reads on into the scratch behind it.
void Connection::Read() {
  if (waiting) return;
  waiting = true;
  const size_t room = std::min(kMaxPending - pending.size(), inbox.size());
  socket.async_read_some(asio::buffer(inbox.data(), room),
                         [self = shared_from_this(), room](const ErrorCode& error, size_t got) {
                           self->waiting = false;
                           self->OnRead(error, got, room);
                         });
}

void Connection::OnRead(const ErrorCode& error, size_t got, size_t room) {
  if (phase == Phase::Closed) return;
  if (phase != Phase::Idle && phase != Phase::Reading) {
    // A refusal is going out or went out, and the connection ends after it: what arrives now
    // is drained, never read as a request.
    lingered += got;
    if (error || lingered > kMaxLingerBytes) {
      Close();
    } else if (phase == Phase::Lingering) {
      Drain();
    }
    return;
  }
  if (error == asio::error::eof) {
    peerDone = true;
  } else if (error) {
    Close();
    return;
  }
  if (got < room || peerDone) {
    Advance(std::string_view(inbox.data(), got));
    return;
  }
  std::copy_n(inbox.data(), got, loop.scratch.data());
  const size_t more = std::min(kMaxPending - pending.size(), loop.scratch.size()) - got;
  ErrorCode failed;
  const size_t extra = socket.read_some(asio::buffer(loop.scratch.data() + got, more), failed);
  if (failed == asio::error::eof) {
    peerDone = true;
  } else if (failed && failed != asio::error::would_block && failed != asio::error::try_again) {
    Close();
    return;
  }
  Advance(std::string_view(loop.scratch.data(), got + (failed ? 0 : extra)));
}

void Connection::OnReadable(const ErrorCode& error) {
  if (phase == Phase::Closed) return;
  if (error) {
    Close();
    return;
  }
  Drain();
}

void Connection::Serve() {
  if (!EnterPhase(Phase::Serving)) {
    Close();
    return;
  }
  deadline = Clock::time_point::max();  // none while the request is being answered
  // The answer comes back to the loop's thread whoever gives it; until then the loop has work
  // left, so a stopping server answers what it has taken.
  struct Answering {
    HttpRequest request;
    asio::executor_work_guard<asio::io_context::executor_type> busy;
  };
  auto answering =
      std::make_shared<Answering>(Answering{reader.Take(), asio::make_work_guard(loop.io)});
  answering->request.peer = peer;
  Account();
  // An answer given on the loop's own thread, as a ready fetch's is, is written at once; from
  // any other thread it waits its turn on the loop.
  HttpReply reply = [self = shared_from_this(), answering](HttpResponse response) {
    asio::dispatch(self->loop.io, [self, answering, response = std::move(response)] {
      self->Answer(answering->request, response);
    });
  };
  const HttpRequest& request = answering->request;
  if (loop.core.front && loop.core.front(request, reply)) return;
  asio::post(loop.core.workers,
             [self = shared_from_this(), answering, reply = std::move(reply)] {
               reply(self->loop.core.handler(answering->request));
             });
}

void Connection::Answer(const HttpRequest& request, const HttpResponse& response) {
  if (phase == Phase::Closed) return;
  closeAfterWrite = closeAfterWrite || response.close || !request.keepAlive || loop.stopping;
  out = Serialize(response, closeAfterWrite, request.method != "HEAD");
  if (!EnterPhase(Phase::Writing)) {
    Close();
    return;
  }
  loop.core.Log(request, response);
  loop.Answered();
  Arm(std::chrono::seconds(loop.settings.requestSeconds));
  asio::async_write(socket, asio::buffer(out),
                    [self = shared_from_this()](const ErrorCode& error, size_t) {
                      self->OnWritten(error);
                    });
}

void Connection::OnWritten(const ErrorCode& error) {
  if (phase == Phase::Closed) return;
  if (error) {
    Close();
    return;
  }
  std::string().swap(out);
  if (closeAfterWrite) {
    Linger();
    return;
  }
  // Back to the input: the next pipelined request may be waiting already.
  Advance();
}

// A request that cannot be read, or read further: answered, and the connection ends after it.
void Connection::Refuse(int status, const std::string& reason) {
  HttpRequest request = reader.Request();
  request.peer = peer;
  request.keepAlive = false;
  Answer(request, Refusal(status, reason));
}

void Connection::RefuseBusy() {
  std::string().swap(pending);
  reader = RequestReader(loop.settings.request);
  Account();
  Refuse(503, "busy");
}

void Connection::Linger() {
  EnterPhase(Phase::Lingering);
  std::string().swap(pending);
  reader = RequestReader(loop.settings.request);
  Account();
  ErrorCode ignored;
  socket.shutdown(tcp::socket::shutdown_send, ignored);
  Arm(kLingerTime);
  Drain();
}

void Connection::Drain() {
  if (waiting) return;
  for (size_t reads = 0;; ++reads) {
    // A client that keeps sending gets its turn like the others, not the loop to itself.
    if (reads == kDrainReadsATurn) {
      asio::post(loop.io, [self = shared_from_this()] {
        if (self->phase == Phase::Lingering) self->Drain();
      });
      return;
    }
    ErrorCode error;
    const size_t got = socket.read_some(asio::buffer(loop.scratch), error);
    if (error == asio::error::would_block || error == asio::error::try_again) break;
    lingered += got;
    if (error || lingered > kMaxLingerBytes) {
      Close();
      return;
    }
  }
  waiting = true;
  socket.async_wait(tcp::socket::wait_read, [self = shared_from_this()](const ErrorCode& e) {
    self->waiting = false;
    self->OnReadable(e);
  });
}

void Connection::Close() {
  if (phase == Phase::Closed) return;
  const std::shared_ptr<Connection> self = shared_from_this();  // Forget drops the loop's hold
  phase = Phase::Closed;
  ++generation;
  ErrorCode ignored;
  timer.cancel();
  socket.close(ignored);
  reader = RequestReader(loop.settings.request);
  std::string().swap(pending);
  Account();
  loop.Forget(*this);
}

}  // namespace

HttpCore::HttpCore(HttpSettings settingsValue, HttpHandler handlerValue, HttpLogger loggerValue)
    : settings(std::move(settingsValue)),
      handler(std::move(handlerValue)),
      logger(std::move(loggerValue)),
      workers(static_cast<size_t>(std::max(1, settings.workers))) {
  const size_t count = static_cast<size_t>(std::clamp(settings.threads, 1, kMaxThreads));
  for (size_t i = 0; i < count; ++i) loops.push_back(std::make_unique<HttpLoop>(*this));
  acceptor.emplace(loops.front()->io);
  acceptPause.emplace(loops.front()->io);
}

void HttpLoop::Forget(Connection& connection) {
  {
    std::lock_guard lock(core.census);
    if (!connection.counted) {
      --core.refusing;
    } else {
      // An evicted connection was taken out of the count when another took its place.
      const auto mates = core.byAddress.find(connection.client);
      if (mates != core.byAddress.end() && std::erase(mates->second, &connection) > 0) {
        --core.counted;
        if (mates->second.empty()) core.byAddress.erase(mates);
      }
    }
  }
  connections.erase(&connection);
  --core.open;
}

// One on its way out, else the one idle the longest, else the one that has taken longest over
// a request so far. Its loop may be moving it on meanwhile; the claim holds only if it has not.
Connection* HttpCore::Evict(std::vector<Connection*>& mates) {
  const auto rank = [](Phase phase) {
    switch (phase) {
      case Phase::Lingering: return 0;
      case Phase::Idle: return 1;
      case Phase::Reading: return 2;
      default: return 3;
    }
  };
  constexpr int kTries = 8;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    Connection* best = nullptr;
    Phase bestPhase = Phase::Closed;
    Clock::rep bestSince = 0;
    for (Connection* mate : mates) {
      const Phase phase = mate->sharedPhase.load();
      const Clock::rep since = mate->sharedSince.load(std::memory_order_relaxed);
      if (rank(phase) == 3) continue;
      if (best == nullptr || rank(phase) < rank(bestPhase) ||
          (rank(phase) == rank(bestPhase) && since < bestSince)) {
        best = mate;
        bestPhase = phase;
        bestSince = since;
      }
    }
    if (best == nullptr) return nullptr;
    if (best->sharedPhase.compare_exchange_strong(bestPhase, Phase::Evicted)) {
      std::erase(mates, best);
      --counted;
      return best;
    }
  }
  return nullptr;
}

void HttpCore::Accept() {
  HttpLoop& target = NextLoop();
  const tcp::socket::executor_type onTarget = target.io.get_executor();
  acceptor->async_accept(onTarget, [this, &target](const ErrorCode& error, tcp::socket socket) {
    HttpLoop& first = *loops.front();
    if (first.stopping) return;
    if (error == asio::error::operation_aborted) return;
    if (error) {
      // Out of descriptors, most likely: leave the rest in the backlog for a moment.
      acceptPause->expires_after(kAcceptPause);
      acceptPause->async_wait([this](const ErrorCode& e) {
        if (!e && !loops.front()->stopping) Accept();
      });
      return;
    }
    Hand(target, std::move(socket));
    // Whatever else waits in the backlog is taken at once: a crowd connecting together would
    // overflow it, and the system drops what does not fit, to be tried again a second later.
    for (int more = 0; more < kAcceptsATurn && !first.stopping; ++more) {
      ErrorCode failed;
      HttpLoop& next = NextLoop();
      tcp::socket taken(next.io);
      acceptor->accept(taken, failed);
      if (failed) break;
      Hand(next, std::move(taken));
    }
    Accept();
  });
}

HttpLoop& HttpCore::NextLoop() {
  HttpLoop& chosen = *loops[nextLoop];
  nextLoop = (nextLoop + 1) % loops.size();
  return chosen;
}

// Connections are counted against the caps here, on the acceptor's thread, in the order they
// arrived, whichever loop each is handed to.
void HttpCore::Hand(HttpLoop& target, tcp::socket socket) {
  ErrorCode error;
  const tcp::endpoint remote = socket.remote_endpoint(error);
  if (error) return;
  socket.set_option(tcp::no_delay(true), error);
  socket.non_blocking(true, error);
  if (error) return;
  const std::string peer = AddressText(remote.address());
  const std::string client = ClientOf(remote.address(), peer);
  auto connection = std::make_shared<Connection>(target, std::move(socket), peer, client);

  std::weak_ptr<Connection> evicted;
  bool admitted = false;
  {
    std::lock_guard lock(census);
    admitted = counted < settings.maxConnections;
    if (admitted) {
      const auto mates = byAddress.find(client);
      if (mates != byAddress.end() && mates->second.size() >= settings.maxPerAddress) {
        Connection* victim = Evict(mates->second);
        if (victim != nullptr) {
          // Still held by its loop: it leaves the census only under this lock.
          evicted = victim->weak_from_this();
        } else {
          admitted = false;
        }
      }
    }
    if (admitted) {
      byAddress[client].push_back(connection.get());
      ++counted;
    } else if (refusing >= kMaxRefusing) {
      return;  // closed as it goes out of scope
    } else {
      ++refusing;
      connection->counted = false;
    }
  }
  ++open;
  // The evicted one is closed on its own loop's thread, after it was adopted there, since both
  // are posted from this thread; it answers nothing more meanwhile.
  if (const std::shared_ptr<Connection> victim = evicted.lock()) {
    asio::post(victim->loop.io, [evicted] {
      if (const std::shared_ptr<Connection> held = evicted.lock()) held->Close();
    });
  }
  if (&target == loops.front().get()) {
    target.Adopt(std::move(connection));
    return;
  }
  asio::post(target.io, [&target, connection = std::move(connection)]() mutable {
    target.Adopt(std::move(connection));
  });
}

void HttpLoop::Adopt(std::shared_ptr<Connection> connection) {
  connections.emplace(connection.get(), connection);
  if (stopping) {
    connection->Close();
  } else if (!connection->counted) {
    connection->RefuseBusy();
  } else {
    connection->Arm(std::chrono::seconds(settings.idleSeconds));
    connection->Start();
  }
}

void HttpLoop::BeginStop() {
  if (stopping) return;
  stopping = true;
  kept.reset();
  if (this == core.loops.front().get()) {
    ErrorCode ignored;
    core.acceptor->close(ignored);
    core.acceptPause->cancel();
    // The other loops stop after what this one handed them before: they adopt every
    // connection they were given, and then close it with the rest.
    for (size_t i = 1; i < core.loops.size(); ++i) {
      HttpLoop* other = core.loops[i].get();
      asio::post(other->io, [other] { other->BeginStop(); });
    }
  }
  std::vector<std::shared_ptr<Connection>> all;
  for (const auto& [key, connection] : connections) all.push_back(connection);
  for (const std::shared_ptr<Connection>& connection : all) {
    // Those being answered finish: their answer says the connection closes.
    if (connection->phase != Phase::Serving && connection->phase != Phase::Writing) {
      connection->Close();
    }
  }
}

HttpServer::HttpServer(HttpSettings settings, HttpHandler handler, HttpLogger logger)
    : core(std::make_unique<HttpCore>(std::move(settings), std::move(handler),
                                      std::move(logger))) {}

HttpServer::~HttpServer() {
  core->workers.join();
}

int HttpServer::Bind(const std::string& host, int port) {
  ErrorCode error;
  tcp::resolver resolver(core->loops.front()->io);
  const auto found = resolver.resolve(host, std::to_string(port),
                                      tcp::resolver::passive | tcp::resolver::numeric_service,
                                      error);
  if (error) return -1;
  for (const auto& entry : found) {
    tcp::acceptor& acceptor = *core->acceptor;
    ErrorCode failed;
    acceptor.open(entry.endpoint().protocol(), failed);
    if (!failed) acceptor.set_option(tcp::acceptor::reuse_address(true), failed);
    if (!failed) acceptor.bind(entry.endpoint(), failed);
    if (!failed) acceptor.listen(kListenBacklog, failed);
    if (!failed) acceptor.non_blocking(true, failed);
    if (!failed) {
      const tcp::endpoint bound = acceptor.local_endpoint(failed);
      if (!failed) return bound.port();
    }
    acceptor.close(failed);
  }
  return -1;
}

bool HttpServer::Run() {
  if (stopRequested) return true;
  if (!core->acceptor->is_open()) return false;
  for (const std::unique_ptr<HttpLoop>& loop : core->loops) {
    loop->kept.emplace(asio::make_work_guard(loop->io));
  }
  core->Accept();
  std::atomic<bool> failed{false};
  const auto serve = [&failed](HttpLoop& loop) {
    ErrorCode error;
    loop.io.run(error);
    if (error) failed = true;
  };
  std::vector<std::thread> threads;
  for (size_t i = 1; i < core->loops.size(); ++i) {
    threads.emplace_back(serve, std::ref(*core->loops[i]));
  }
  serve(*core->loops.front());
  for (std::thread& thread : threads) thread.join();
  core->workers.join();
  return !failed;
}

void HttpServer::SetFront(HttpFrontHandler front) { core->front = std::move(front); }

void HttpServer::SetTurnDone(HttpTurnDone done) { core->turnDone = std::move(done); }

size_t HttpServer::OpenConnections() const { return core->open; }

void HttpServer::Stop() {
  stopRequested = true;
  HttpLoop* first = core->loops.front().get();
  asio::post(first->io, [first] { first->BeginStop(); });
}

}  // namespace zintaro::server
