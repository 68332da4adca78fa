// The program's command line: the desktop's window options and the headless scripted mode.
#include "shell/command_line.h"

#include <string_view>

#include "support/whole_number.h"

namespace zintaro {
namespace {

// Reads the arguments in two stages: a loop that splits each option from its value and stores it
// in the CommandLine, then checks on which options may stand together. The first problem ends the
// parsing with a message, and the fields set before it keep their values.
constexpr int32_t kLargestScale = 16;

}  // namespace

const char* Usage() {
  return "usage: zintaro [--scale N] [--home DIR]\n"
         "       zintaro --headless [--home DIR] [--seed N] --script FILE\n"
         "       zintaro --help | --version\n";
}

bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view option = argv[i];
    std::string_view value;
    bool hasValue = false;
    // Splits at the first '=', so "--home=/a=b" gives the folder "/a=b".
    if (const std::size_t equals = option.find('=');
        option.starts_with("--") && equals != option.npos) {
      value = option.substr(equals + 1);
      option = option.substr(0, equals);
      hasValue = true;
    }
    const bool takesValue =
        option == "--scale" || option == "--home" || option == "--seed" || option == "--script";
    if (takesValue && !hasValue) {
      if (i + 1 >= argc) {
        error = std::string(option) + " needs a value";
        return false;
      }
      // The next argument is taken whatever it looks like: "--home --headless" names a folder
      // "--headless". Advancing i keeps the loop from reading it again as an option.
      value = argv[++i];
      hasValue = true;
    }
    // Comes before the names are checked, so an unknown "--foo=1" is also reported as taking no
    // value.
    if (!takesValue && hasValue) {
      error = std::string(option) + " takes no value";
      return false;
    }

    uint64_t number = 0;
    if (option == "--help" || option == "-h") {
      line.help = true;
    } else if (option == "--version") {
      line.version = true;
    } else if (option == "--headless") {
      line.headless = true;
    } else if (option == "--scale") {
      // Zero is refused because in line.scale it means that no scale was given.
      if (!ParseWholeNumber(value, kLargestScale, number) || number == 0) {
        error = "--scale needs a whole number from 1 to " + std::to_string(kLargestScale);
        return false;
      }
      line.scale = static_cast<int32_t>(number);
    } else if (option == "--seed") {
      if (!ParseWholeNumber(value, UINT32_MAX, number)) {
        error = "--seed needs a whole number from 0 to 4294967295";
        return false;
      }
      line.seed = static_cast<uint32_t>(number);
      line.seedGiven = true;
    } else if (option == "--home" || option == "--script") {
      if (value.empty()) {
        error = std::string(option) + " needs a value";
        return false;
      }
      (option == "--home" ? line.home : line.script) = value;
    } else {
      error = "unknown option " + std::string(argv[i]);
      return false;
    }
  }

  // Help and version skip the checks on combinations, but a malformed option in the loop has still
  // failed by now.
  if (line.help || line.version) return true;
  if (line.headless && line.script.empty()) {
    error = "--headless needs --script FILE";
    return false;
  }
  if (!line.headless && !line.script.empty()) {
    error = "--script needs --headless";
    return false;
  }
  // Tested through seedGiven because 0 is a valid seed and equals the default.
  if (!line.headless && line.seedGiven) {
    error = "--seed needs --headless";
    return false;
  }
  if (line.headless && line.scale != 0) {
    error = "--scale is for the window, not --headless";
    return false;
  }
  return true;
}

}  // namespace zintaro
