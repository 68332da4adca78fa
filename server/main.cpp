// zintaro-scored: the game's score server, run from the command line until SIGTERM or SIGINT.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "log_writer.h"
#include "score_server.h"
#include "score_settings.h"
#include "server_options.h"
#include "version.h"

namespace {

// Each held connection is a descriptor; the usual soft limit of 1024 would cap them far below
// what the server is set to hold, so it takes as many as the system lets it.
void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zintaro::server;

  // A peer that hangs up mid-reply must not end the server.
  signal(SIGPIPE, SIG_IGN);
  // Termination signals are taken by one waiting thread, so every other thread (the server's
  // own among them, which inherit this mask) runs undisturbed by them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::string error;
  const std::optional<ServerOptions> options =
      ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::cerr << "zintaro-scored: " << error << "\n" << Usage();
    return 2;
  }
  if (options->help) {
    std::cout << Usage();
    return 0;
  }
  if (options->version) {
    std::cout << "zintaro-scored " << zintaro::build::kVersion << "\n";
    return 0;
  }

  LogWriter logWriter(std::cerr);
  const LogSink logLine = [&logWriter](const std::string& line) { logWriter.Write(line); };

  // The log says why a database cannot be opened; a PostgreSQL URI is never written out, since
  // it may hold a password.
  const std::unique_ptr<ScoreStore> store = ScoreStore::Open(options->database, logLine);
  if (!store) {
    std::cerr << "zintaro-scored: cannot open "
              << (ScoreStore::IsPostgresUri(options->database) ? "the PostgreSQL database"
                                                               : options->database)
              << " as a score database\n";
    return 1;
  }

  if (!options->webFolder.empty() && !StaticFiles(options->webFolder).Valid()) {
    std::cerr << "zintaro-scored: " << options->webFolder << " is not a folder to serve\n";
    return 1;
  }

  ServerSettings settings;
  settings.webFolder = options->webFolder;
  settings.service.games = options->games;
  settings.service.checkMultiplier = zintaro::build::kCheckMultiplier;
  settings.service.checkAddend = zintaro::build::kCheckAddend;
  settings.ratePerMinute = options->ratePerMinute;
  settings.maxConnections = options->maxConnections;
  settings.maxPerAddress = options->maxPerAddress;
  settings.threads = options->threads;
  settings.trustedProxies = options->trustedProxies;
  RaiseDescriptorLimit();
  ScoreServer server(*store, settings, logLine,
                     [&logWriter](std::vector<std::string>& lines) { logWriter.WriteAll(lines); });

  const int port = server.Bind(options->host, options->port);
  if (port < 0) {
    std::cerr << "zintaro-scored: cannot listen on " << options->host << ":" << options->port
              << "\n";
    return 1;
  }
  const bool bracketed = options->host.find(':') != std::string::npos;
  logLine("listening on " + (bracketed ? "[" + options->host + "]" : options->host) + ":" +
          std::to_string(port));

  std::atomic<bool> signalled{false};
  std::thread waiter([&] {
    int signalNumber = 0;
    sigwait(&stopSignals, &signalNumber);
    signalled = true;
    server.Stop();
  });

  const bool served = server.Run();
  // When serving ended by itself, wake the waiter with a signal of its own.
  if (!signalled) pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  logLine(served ? "stopped" : "stopped after a failure");
  return served ? 0 : 1;
}
