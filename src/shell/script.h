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
    Move,       // the pointer moves to (`x`, `y`) of the picture
    Click,      // the left button goes down and up at (`x`, `y`)
    RightClick, // the right button goes down and up at (`x`, `y`)
    Type,       // the keys that type `text` (letters, digits, spaces), each pressed and released
    Pad,        // a game controller's button `button`, pressed and released
    Escape,     // the keyboard's Escape key, pressed and released
    Close,      // the window manager asks the window to close
  };

  Kind kind = Kind::Quit;
  uint32_t count = 0;
  KeyCode key = KeyCode::None;
  std::string path;
  std::string text;    // Type: what is typed; Pad: the button's name
  uint16_t x = 0;
  uint16_t y = 0;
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
