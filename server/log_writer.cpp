// Writing the log on a thread of its own, with a bounded line of lines waiting.
#include "log_writer.h"

namespace zintaro::server {

LogWriter::LogWriter(std::ostream& outValue, size_t maxWaitingValue)
    : out(outValue), maxWaiting(maxWaitingValue), thread([this] { Run(); }) {}

LogWriter::~LogWriter() {
  {
    std::lock_guard lock(mutex);
    stopping = true;
  }
  ready.notify_one();
  thread.join();
}

void LogWriter::Write(std::string line) {
  std::vector<std::string> one;
  one.push_back(std::move(line));
  WriteAll(one);
}

void LogWriter::WriteAll(std::vector<std::string>& lines) {
  bool first = false;
  {
    std::lock_guard lock(mutex);
    // The writer sleeps only with nothing waiting, and lines that find others waiting follow
    // ones that woke it: only the first of a batch needs to wake it.
    first = waiting.empty();
    for (std::string& line : lines) {
      if (waiting.size() >= maxWaiting) {
        ++dropped;
      } else {
        waiting.push_back(std::move(line));
      }
    }
    first = first && !waiting.empty();
  }
  lines.clear();
  if (first) ready.notify_one();
}

void LogWriter::Run() {
  std::string text;
  std::unique_lock lock(mutex);
  for (;;) {
    ready.wait(lock, [this] { return !waiting.empty() || dropped > 0 || stopping; });
    if (waiting.empty() && dropped == 0) return;  // stopping, and all written
    std::deque<std::string> lines;
    lines.swap(waiting);
    const size_t lost = dropped;
    dropped = 0;
    lock.unlock();
    // The batch goes out as one piece: an unbuffered stream (the standard error) would make a
    // system call of every line and its end otherwise.
    text.clear();
    for (const std::string& line : lines) {
      text += line;
      text += '\n';
    }
    if (lost > 0) {
      text += std::to_string(lost);
      text += " log lines dropped: they came faster than the log took them\n";
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    lock.lock();
  }
}

}  // namespace zintaro::server
