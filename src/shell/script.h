// The commands of a scripted run, parsed from text with one command a line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/key_code.h"

namespace zintaro {

struct ScriptCommand {
  enum class Kind : uint8_t {
    Wait,       // run `count` frames
    Key,        // KeyDown then KeyUp of `key`
    Down,       // KeyDown of `key`
    Up,         // KeyUp of `key`
    Shot,       // write the last presented frame to `path`
    Record,     // write every presented frame from now on into the folder `path`
    RecordOff,  // stop recording
    Audio,      // write the sound played so far to `path`
    Sleep,      // let `count` milliseconds of real time pass without a frame
    Quit,       // end the run
  };

  Kind kind = Kind::Quit;
  uint32_t count = 0;
  KeyCode key = KeyCode::None;
  std::string path;
  uint32_t line = 0;  // from 1, for messages
};

struct ScriptError {
  uint32_t line = 0;
  std::string message;
};

// Blank lines and lines whose first non-blank character is '#' are skipped. False, with the first
// faulty line in `error`, when a line holds no valid command; `commands` then holds the commands
// before it.
bool ParseScript(std::string_view text, std::vector<ScriptCommand>& commands, ScriptError& error);

}  // namespace zintaro
