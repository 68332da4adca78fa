// The log writer: a stalled log costs lines, counted, and never the caller's time or memory.
#include "log_writer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zintaro::server {
namespace {

// Holds every write until opened, as a full pipe would; tells when a write is waiting.
class StalledBuffer : public std::stringbuf {
 public:
  // Returns at once if a write has already arrived. The flag is set under the mutex and stays set,
  // so a notification sent before the wait began is not lost.
  void WaitForWriter() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return writerWaiting; });
  }
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }

 protected:
  // Text can arrive as a block through xsputn or as a single character through overflow, so both
  // stall before anything is stored.
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    Stall();
    return std::stringbuf::xsputn(text, count);
  }
  int_type overflow(int_type c) override {
    Stall();
    return std::stringbuf::overflow(c);
  }

 private:
  // Announces the writer first, then blocks it until Open. Since open is never cleared, later
  // writes pass straight through.
  void Stall() {
    std::unique_lock lock(mutex);
    writerWaiting = true;
    changed.notify_all();
    changed.wait(lock, [this] { return open; });
  }

  std::mutex mutex;
  std::condition_variable changed;
  bool writerWaiting = false;
  bool open = false;
};

TEST(LogWriter, DropsWhatAStalledLogCannotTakeAndSaysHowMuch) {
  StalledBuffer buffer;
  std::ostream out(&buffer);
  {
    LogWriter writer(out, 3);
    writer.Write("first");
    // "first" must have left the queue before the batch comes. If it still held one of the three
    // places, fewer lines of the batch would fit and the count of 7 would be off.
    buffer.WaitForWriter();
    std::vector<std::string> lines;
    for (int i = 0; i < 10; ++i) lines.push_back("line " + std::to_string(i));
    writer.WriteAll(lines);  // a batch is bounded line by line, as single lines are
    EXPECT_TRUE(lines.empty());
    // Has to come before the block ends: the text is read after the writer is destroyed, so
    // destruction must get the queued lines and the count out.
    buffer.Open();
  }
  EXPECT_EQ(buffer.str(),
            "first\nline 0\nline 1\nline 2\n"
            "7 log lines dropped: they came faster than the log took them\n");
}

TEST(LogWriter, KeepsEveryLineAndEachWritersOrderWhenManyWriteAtOnce) {
  std::ostringstream out;
  constexpr int kWriters = 4, kLines = 2000;
  {
    // Room for all 8000 lines, so none may be dropped however far the log falls behind.
    LogWriter writer(out, kWriters * kLines);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
      writers.emplace_back([&writer, w] {
        for (int i = 0; i < kLines; ++i) writer.Write(std::to_string(w) + " " + std::to_string(i));
      });
    }
    for (std::thread& thread : writers) thread.join();
  }
  std::istringstream lines(out.str());
  // The number due next from each writer. A lost, repeated or reordered line breaks the match; how
  // the writers interleave is left free.
  std::vector<int> next(kWriters, 0);
  int w = 0, i = 0, count = 0;
  // Extraction also ends at a line that is not two numbers, such as a notice of dropped lines, and
  // the count then falls short.
  while (lines >> w >> i) {
    ASSERT_GE(w, 0);
    ASSERT_LT(w, kWriters);
    EXPECT_EQ(i, next[static_cast<size_t>(w)]) << "writer " << w;
    next[static_cast<size_t>(w)] = i + 1;
    ++count;
  }
  EXPECT_EQ(count, kWriters * kLines);
}

}  // namespace
}  // namespace zintaro::server
