// The messages waiting for the window, oldest first.
#include "platform/common/message_queue.h"

namespace zintaro::platform {

void MessageQueue::Post(Message::Type type) {
  Message message;
  message.type = type;
  messages.push_back(message);
}

bool MessageQueue::Take(Message& message) {
  if (messages.empty()) return false;
  message = messages.front();
  messages.pop_front();
  return true;
}

}  // namespace zintaro::platform
