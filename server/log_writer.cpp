// Writing the log on a thread of its own, with a bounded line of lines waiting.
#include "log_writer.h"

#include <chrono>

namespace zintaro::server {

namespace {

constexpr auto kGathering = std::chrono::milliseconds(1);

}  // namespace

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
  bool wake = false;
  {
    std::lock_guard lock(mutex);
    for (std::string& line : lines) {
      if (waiting.size() >= maxWaiting) {
        ++dropped;
      } else {
        waiting.push_back(std::move(line));
      }
    }
    // Only a writer that sleeps with nothing waiting is woken; one that is writing, or
    // gathering after it wrote, comes back for these lines by itself.
    wake = asleep && !waiting.empty();
    asleep = asleep && !wake;
  }
  lines.clear();
  if (wake) ready.notify_one();
}

void LogWriter::Run() {
  std::string text;
  std::unique_lock lock(mutex);
  for (;;) {
    if (waiting.empty() && dropped == 0 && !stopping) {
      asleep = true;
      ready.wait(lock, [this] { return !waiting.empty() || dropped > 0 || stopping; });
      asleep = false;
    }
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
    // A busy log gathers for a moment before it writes again: the lines meanwhile wake nobody,
    // and go out together.
    std::this_thread::sleep_for(kGathering);
    lock.lock();
  }
}

}  // namespace zintaro::server
