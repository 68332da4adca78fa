// The request log's writer: lines go out on a thread of their own, so that a slow reader of the
// log (a full pipe to the system's journal) never holds up the server's event loop.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zintaro::server {

class LogWriter {
 public:
  // At most maxWaiting lines wait to be written; lines beyond are dropped, and counted in a
  // line of their own once there is room again. A flood of refused requests cannot grow the
  // server's memory through its log.
  explicit LogWriter(std::ostream& out, size_t maxWaiting = 8192);
  ~LogWriter();  // writes every line still waiting first
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // From any thread.
  void Write(std::string line);

  // The lines in their order, taken together at the cost of one; lines is left empty.
  void WriteAll(std::vector<std::string>& lines);

 private:
  void Run();
  // Under the mutex: one line into what waits, or counted as dropped.
  void Add(std::string_view line);
  // Under the mutex, after lines were added: whether the writer must be woken for them.
  bool Wake();

  std::ostream& out;
  const size_t maxWaiting;
  std::mutex mutex;
  std::condition_variable ready;
  // The lines waiting, each with its line end. Written by the writer's thread from a text of
  // its own, which it hands back emptied, so that neither text is ever freed or grown again
  // once they are large enough; and the lines' memory is never freed on another thread than
  // the one that made it.
  std::string waiting;
  size_t waitingLines = 0;
  size_t dropped = 0;
  bool stopping = false;
  bool asleep = false;  // the writer waits to be woken; otherwise it comes back by itself
  std::thread thread;
};

}  // namespace zintaro::server
