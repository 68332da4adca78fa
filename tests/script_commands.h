// Script commands built by hand, for tests that drive the headless machine without a script file.
#pragma once

#include <cstdint>

#include "shell/key_code.h"
#include "shell/script.h"

namespace zintaro {

inline ScriptCommand Command(ScriptCommand::Kind kind, uint32_t count = 0,
                             KeyCode key = KeyCode::None) {
  ScriptCommand command;
  command.kind = kind;
  command.count = count;
  command.key = key;
  return command;
}

}  // namespace zintaro
