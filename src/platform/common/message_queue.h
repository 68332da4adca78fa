// The messages waiting for the window, oldest first: what both machines hand to the frame loop.
#pragma once

#include <deque>

#include "machine/platform.h"

namespace zintaro::platform {

class MessageQueue {
 public:
  void Post(const Message& message) { messages.push_back(message); }
  // A message that carries nothing but its type (Quit, Close, the focus changes).
  void Post(Message::Type type);
  // Takes the oldest message; false when none is waiting.
  bool Take(Message& message);
  bool Empty() const { return messages.empty(); }

 private:
  std::deque<Message> messages;
};

}  // namespace zintaro::platform
