// The soak client of `make bench-server`: holds crowds of idle, slow and heavy connections to a
// running score server on loopback while a second thread times valid fetches, and reads the
// server's peak memory from /proc.
//
//   zintaro_soak --port P --pid PID [--idle N] [--slow N] [--heavy N] [--flood N] [--seconds S]
//                [--one-address 1]
//
// The crowd comes from many loopback addresses (127.0.x.y), as many clients would, so that
// the server's cap per address is not what turns it away; the timed fetches come from
// 127.0.0.1. With --one-address 1 the whole crowd comes from 127.0.0.1 too, the fetches' own.
// Every connection the server closes is opened again at once, so the crowd stays.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPerAddress = 40;  // the server's default cap per address is 64
constexpr int kOpensASlice = 250;  // 5000 connections a second
constexpr const char* kFetch =
    "POST /highscorescript/highscore.asp?game=Zintaro HTTP/1.1\r\nHost: 127.0.0.1\r\n"
    "Content-Length: 2\r\n\r\nOK";

enum class Kind {
  Idle,   // connects and sends nothing
  Slow,   // begins a request, then sends one more byte of it a second
  Heavy,  // sends a request's headers to just under their limit, then one byte a second
  Flood,  // sends header lines as fast as the server takes them
};

struct Peer {
  int socket = -1;
  Kind kind = Kind::Idle;
  int index = 0;
  Clock::time_point nextDrip;
  bool connected = false;
};

struct Counts {
  std::atomic<long> opened{0};
  std::atomic<long> closedByServer{0};
  std::atomic<long> connectFailures{0};
  std::atomic<long> held{0};
};

bool RaiseDescriptorLimit(rlim_t wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  limit.rlim_cur = std::min(limit.rlim_max, std::max(limit.rlim_cur, wanted));
  return setrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= wanted;
}

sockaddr_in Loopback(const std::string& address, int port) {
  sockaddr_in out{};
  out.sin_family = AF_INET;
  out.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, address.c_str(), &out.sin_addr);
  return out;
}

// The crowd's addresses: 127.0.1.1, 127.0.1.2, ... a few dozen connections each.
bool oneAddress = false;

std::string CrowdAddress(int index) {
  if (oneAddress) return "127.0.0.1";
  const int address = index / kPerAddress;
  return "127.0." + std::to_string(1 + address / 250) + "." + std::to_string(1 + address % 250);
}

std::string HeavyHead() {
  std::string head = "POST /highscorescript/highscore.asp?game=Zintaro HTTP/1.1\r\n";
  // 60 lines of 130 bytes: just under both limits of a request's headers.
  for (int line = 0; line < 59; ++line) head += "X-Weight: " + std::string(118, 'w') + "\r\n";
  return head + "X-Drip: ";
}

class Crowd {
 public:
  Crowd(int portValue, Counts& countsValue)
      : port(portValue), counts(countsValue), epoll(epoll_create1(0)) {}
  ~Crowd() {
    for (Peer& peer : peers) {
      if (peer.socket >= 0) close(peer.socket);
    }
    close(epoll);
  }

  void Add(Kind kind, int count) {
    for (int i = 0; i < count; ++i) {
      Peer peer;
      peer.kind = kind;
      peer.index = static_cast<int>(peers.size());
      peers.push_back(peer);
    }
  }

  // Opens what is not open and serves what the server did; returns after about a slice.
  void Step(std::chrono::milliseconds slice) {
    const auto now = Clock::now();
    // A crowd gathers over a few seconds rather than all in one instant; what the server closes
    // is opened again at the same pace.
    int opening = kOpensASlice;
    for (Peer& peer : peers) {
      if (peer.socket < 0 && opening-- > 0) Open(peer);
      if (peer.connected && peer.kind != Kind::Idle && peer.kind != Kind::Flood &&
          now >= peer.nextDrip) {
        Send(peer, "a");
        peer.nextDrip = now + std::chrono::seconds(1);
      }
    }
    std::vector<epoll_event> events(1024);
    const auto until = Clock::now() + slice;
    while (Clock::now() < until) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      const int ready = epoll_wait(epoll, events.data(), static_cast<int>(events.size()),
                                   static_cast<int>(std::max<int64_t>(1, left.count())));
      for (int i = 0; i < ready; ++i) Handle(peers[events[static_cast<size_t>(i)].data.u32],
                                             events[static_cast<size_t>(i)].events);
    }
    long held = 0;
    for (const Peer& peer : peers) held += peer.connected ? 1 : 0;
    counts.held = held;
  }

 private:
  void Open(Peer& peer) {
    peer.socket = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (peer.socket < 0) {
      ++counts.connectFailures;
      return;
    }
    const int one = 1;
    // The port is chosen at connect, per destination, so the crowd is not bound by one range.
    setsockopt(peer.socket, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
    setsockopt(peer.socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in local = Loopback(CrowdAddress(peer.index), 0);
    sockaddr_in remote = Loopback("127.0.0.1", port);
    if (bind(peer.socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        (connect(peer.socket, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0 &&
         errno != EINPROGRESS)) {
      ++counts.connectFailures;
      close(peer.socket);
      peer.socket = -1;
      return;
    }
    epoll_event event{};
    event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP;
    event.data.u32 = static_cast<uint32_t>(peer.index);
    epoll_ctl(epoll, EPOLL_CTL_ADD, peer.socket, &event);
    peer.connected = false;
  }

  void Reset(Peer& peer) {
    epoll_ctl(epoll, EPOLL_CTL_DEL, peer.socket, nullptr);
    close(peer.socket);
    peer.socket = -1;
    if (peer.connected) ++counts.closedByServer;
    peer.connected = false;
  }

  void Send(Peer& peer, const std::string& bytes) {
    if (send(peer.socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0 && errno != EAGAIN) {
      Reset(peer);
    }
  }

  void Handle(Peer& peer, uint32_t events) {
    if (peer.socket < 0) return;
    if (!peer.connected && (events & EPOLLOUT) != 0 && (events & (EPOLLERR | EPOLLHUP)) == 0) {
      peer.connected = true;
      ++counts.opened;
      peer.nextDrip = Clock::now() + std::chrono::seconds(1);
      if (peer.kind == Kind::Slow) Send(peer, "POST /highscorescript/highscore.asp?game=Zin");
      if (peer.kind == Kind::Heavy) Send(peer, heavyHead);
      if (peer.socket < 0) return;
      // Only a flood goes on writing; the rest wait for the server to close them.
      epoll_event event{};
      event.events = EPOLLIN | EPOLLRDHUP | (peer.kind == Kind::Flood ? EPOLLOUT : 0u);
      event.data.u32 = static_cast<uint32_t>(peer.index);
      epoll_ctl(epoll, EPOLL_CTL_MOD, peer.socket, &event);
    } else if (peer.connected && peer.kind == Kind::Flood && (events & EPOLLOUT) != 0) {
      static const std::string lines = [] {
        std::string text = "POST / HTTP/1.1\r\n";
        while (text.size() < 65536) text += "X-H: v\r\n";
        return text;
      }();
      Send(peer, lines);
    }
    if (peer.socket < 0) return;
    if ((events & (EPOLLIN | EPOLLRDHUP | EPOLLERR | EPOLLHUP)) != 0) {
      char buffer[4096];
      ssize_t got = 0;
      while ((got = recv(peer.socket, buffer, sizeof buffer, 0)) > 0) {
      }
      if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) ||
          (events & (EPOLLERR | EPOLLHUP)) != 0) {
        Reset(peer);
      }
    }
  }

  const int port;
  Counts& counts;
  const int epoll;
  const std::string heavyHead = HeavyHead();
  std::vector<Peer> peers;
};

// One valid fetch on a fresh connection, as the game makes it; its time in milliseconds, or a
// negative number when it failed or its answer was not 200, whose status lands in status.
double TimedFetch(int port, int& status) {
  const auto start = Clock::now();
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket < 0) return -1;
  const int one = 1;
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  timeval timeout{5, 0};
  setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  sockaddr_in remote = Loopback("127.0.0.1", port);
  std::string reply;
  if (connect(socket, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0 &&
      send(socket, kFetch, std::strlen(kFetch), MSG_NOSIGNAL) > 0) {
    char buffer[2048];
    for (;;) {
      const ssize_t got = recv(socket, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      reply.append(buffer, static_cast<size_t>(got));
      const size_t head = reply.find("\r\n\r\n");
      // The table's reply is ten pairs on one line.
      if (head != std::string::npos && reply.find('\n', head + 4) != std::string::npos) break;
    }
  }
  close(socket);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  status = reply.size() > 12 && reply.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(reply.c_str() + 9) : 0;
  return status == 200 ? ms : -ms;
}

struct Latency {
  std::vector<double> ms;
  long failed = 0;
  std::string failures;  // the status of each failed fetch, 0 for no answer

  double Percentile(double p) const {
    if (ms.empty()) return 0;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())))];
  }
};

// Times a fetch every interval until told to stop.
void TimeFetches(int port, std::atomic<bool>& stop, Latency& latency) {
  while (!stop) {
    int status = 0;
    const double ms = TimedFetch(port, status);
    if (ms >= 0) {
      latency.ms.push_back(ms);
    } else {
      ++latency.failed;
      if (latency.failures.size() < 40) latency.failures += " " + std::to_string(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

long StatusKiB(int pid, const char* field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field) + 1));
  }
  return -1;
}

struct Options {
  int port = 0;
  int pid = 0;
  int idle = 10000;
  int slow = 1000;
  int heavy = 2000;
  int flood = 50;
  int seconds = 20;
};

bool ParseArgs(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const int value = std::atoi(argv[i + 1]);
    if (flag == "--port") options.port = value;
    else if (flag == "--pid") options.pid = value;
    else if (flag == "--idle") options.idle = value;
    else if (flag == "--slow") options.slow = value;
    else if (flag == "--heavy") options.heavy = value;
    else if (flag == "--flood") options.flood = value;
    else if (flag == "--seconds") options.seconds = value;
    else if (flag == "--one-address") oneAddress = value != 0;
    else return false;
  }
  return options.port > 0 && options.pid > 0;
}

// Holds the crowd for a while with fetches timed throughout, and prints what was seen.
void Phase(const char* name, Crowd& crowd, Counts& counts, int port, int pid, int seconds,
           long wanted) {
  // Let the crowd gather first, for at most a few seconds.
  const auto gathering = Clock::now() + std::chrono::seconds(10);
  while (counts.held < wanted && Clock::now() < gathering) crowd.Step(std::chrono::milliseconds(50));
  std::atomic<bool> stop{false};
  Latency latency;
  std::thread timer([&] { TimeFetches(port, stop, latency); });
  long fewest = counts.held;
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    crowd.Step(std::chrono::milliseconds(50));
    fewest = std::min<long>(fewest, counts.held);
  }
  stop = true;
  timer.join();
  std::printf("%-34s held %5ld-%5ld of %5ld  fetches %5zu failed %ld  p50 %6.2f ms  p99 %6.2f ms"
              "  max %7.2f ms  server VmRSS %ld KiB\n",
              name, fewest, static_cast<long>(counts.held), wanted, latency.ms.size(),
              latency.failed, latency.Percentile(0.50), latency.Percentile(0.99),
              latency.Percentile(1.0), StatusKiB(pid, "VmRSS:"));
  if (latency.failed > 0) std::printf("  statuses of failed fetches:%s\n", latency.failures.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseArgs(argc, argv, options)) {
    std::fprintf(stderr, "usage: zintaro_soak --port P --pid PID [--idle N] [--slow N] "
                         "[--heavy N] [--flood N] [--seconds S] [--one-address 1]\n");
    return 2;
  }
  const int wanted = options.idle + options.slow + options.heavy + options.flood;
  if (!RaiseDescriptorLimit(static_cast<rlim_t>(wanted + 64))) {
    std::fprintf(stderr, "zintaro_soak: cannot hold %d descriptors\n", wanted + 64);
    return 1;
  }
  std::printf("server at start: VmRSS %ld KiB\n", StatusKiB(options.pid, "VmRSS:"));
  Counts counts;
  Crowd crowd(options.port, counts);
  crowd.Add(Kind::Idle, options.idle);
  crowd.Add(Kind::Slow, options.slow);
  const std::string first = std::to_string(options.idle) + " idle + " +
                            std::to_string(options.slow) + " slow";
  Phase(first.c_str(), crowd, counts, options.port, options.pid, options.seconds,
        options.idle + options.slow);
  crowd.Add(Kind::Heavy, options.heavy);
  crowd.Add(Kind::Flood, options.flood);
  const std::string second = "+ " + std::to_string(options.heavy) + " heavy + " +
                             std::to_string(options.flood) + " flooding";
  Phase(second.c_str(), crowd, counts, options.port, options.pid, options.seconds, wanted);
  std::printf("connections opened %ld, closed by the server %ld, failed to open %ld\n",
              static_cast<long>(counts.opened), static_cast<long>(counts.closedByServer),
              static_cast<long>(counts.connectFailures));
  std::printf("server peak memory: VmHWM %ld KiB\n", StatusKiB(options.pid, "VmHWM:"));
  return 0;
}
