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
  bool wake = false;
  {
    std::lock_guard lock(mutex);
    Add(line);
    wake = Wake();
  }
  if (wake) ready.notify_one();
}

void LogWriter::WriteAll(std::vector<std::string>& lines) {
  bool wake = false;
  {
    std::lock_guard lock(mutex);
    for (const std::string& line : lines) Add(line);
    wake = Wake();
  }
  lines.clear();
  if (wake) ready.notify_one();
}

void LogWriter::Add(std::string_view line) {
  if (waitingLines >= maxWaiting) {
    ++dropped;
    return;
  }
  waiting += line;
  waiting += '\n';
  ++waitingLines;
}

// Only a writer that sleeps with nothing waiting is woken; one that is writing, or gathering
// after it wrote, comes back for the lines by itself.
bool LogWriter::Wake() {
  if (!asleep || waitingLines == 0) return false;
  asleep = false;
  return true;
}

void LogWriter::Run() {
  std::string text;
  std::unique_lock lock(mutex);
  for (;;) {
    if (waitingLines == 0 && dropped == 0 && !stopping) {
      asleep = true;
      ready.wait(lock, [this] { return waitingLines > 0 || dropped > 0 || stopping; });
      asleep = false;
    }
    if (waitingLines == 0 && dropped == 0) return;  // stopping, and all written
    text.clear();
    text.swap(waiting);
    waitingLines = 0;
    const size_t lost = dropped;
    dropped = 0;
    lock.unlock();
    if (lost > 0) {
      text += std::to_string(lost);
      text += " log lines dropped: they came faster than the log took them\n";
    }
    // The batch goes out as one piece: an unbuffered stream (the standard error) would make a
    // system call of every line and its end otherwise.
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    // A busy log gathers for a moment before it writes again: the lines meanwhile wake nobody,
    // and go out together.
    std::this_thread::sleep_for(kGathering);
    lock.lock();
  }
}

}  // namespace zintaro::server
