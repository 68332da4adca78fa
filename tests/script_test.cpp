// Tests of the script parser: every command, the skipped lines, and the errors with their lines.
#include "shell/script.h"

#include <gtest/gtest.h>

namespace zintaro {
namespace {

using Kind = ScriptCommand::Kind;

TEST(Script, ParsesEveryCommandWithItsLine) {
  // Covers the awkward forms: CRLF line ends, leading tabs and spaces, a path with a space in it,
  // and a last line without a newline. A # starts a comment only as the first character after the
  // indent, so in "down #" it is the key.
  const char* text =
      "# a comment\n"
      "\n"
      "wait 12\n"
      "key Left Menu\r\n"
      "  down   #  \n"
      "\tup 0\n"
      "shot out/frame one.png\n"
      "record frames\n"
      "record off\n"
      "audio sound.wav\n"
      "sleep 250\n"
      "   # indented comment\n"
      "quit";
  std::vector<ScriptCommand> commands;
  ScriptError error;
  ASSERT_TRUE(ParseScript(text, commands, error)) << error.message;
  // Thirteen lines less two comments and a blank one. This has to be an ASSERT, since the loop
  // below indexes the expected values by the number of commands.
  ASSERT_EQ(commands.size(), 10u);

  struct Expected {
    Kind kind;
    uint32_t count;
    KeyCode key;
    const char* path;
    uint32_t line;
  } expected[] = {
      {Kind::Wait, 12, KeyCode::None, "", 3},
      {Kind::Key, 0, KeyCode::LeftMenu, "", 4},
      {Kind::Down, 0, KeyCode::Hash, "", 5},
      {Kind::Up, 0, KeyCode::Key0, "", 6},
      {Kind::Shot, 0, KeyCode::None, "out/frame one.png", 7},
      {Kind::Record, 0, KeyCode::None, "frames", 8},
      {Kind::RecordOff, 0, KeyCode::None, "", 9},
      {Kind::Audio, 0, KeyCode::None, "sound.wav", 10},
      {Kind::Sleep, 250, KeyCode::None, "", 11},
      {Kind::Quit, 0, KeyCode::None, "", 13},
  };
  for (std::size_t i = 0; i < commands.size(); ++i) {
    EXPECT_EQ(commands[i].kind, expected[i].kind) << i;
    EXPECT_EQ(commands[i].count, expected[i].count) << i;
    EXPECT_EQ(commands[i].key, expected[i].key) << i;
    EXPECT_EQ(commands[i].path, expected[i].path) << i;
    EXPECT_EQ(commands[i].line, expected[i].line) << i;
  }
}

TEST(Script, ParsesThePointerTypingControllerAndWindowCommands) {
  std::vector<ScriptCommand> commands;
  ScriptError error;
  // The two spaces in the click line show that any run of blanks separates the numbers, and 65535
  // is the largest coordinate. The text after type keeps its inner space.
  ASSERT_TRUE(ParseScript("move 3 219\nclick 0  65535\nrclick 5 6\ntype Zoe 2\npad dpup\n"
                          "escape\nclose\n",
                          commands, error))
      << error.message;
  ASSERT_EQ(commands.size(), 7u);
  const Kind kinds[] = {Kind::Move, Kind::Click, Kind::RightClick, Kind::Type,
                        Kind::Pad,  Kind::Escape, Kind::Close};
  for (std::size_t i = 0; i < commands.size(); ++i) EXPECT_EQ(commands[i].kind, kinds[i]) << i;
  EXPECT_EQ(commands[0].x, 3);
  EXPECT_EQ(commands[0].y, 219);
  EXPECT_EQ(commands[1].y, 65535);
  EXPECT_EQ(commands[3].text, "Zoe 2");
  EXPECT_EQ(commands[4].text, "dpup");
}

TEST(Script, ErrorsNameTheLineAndTheFault) {
  // Commands and key names are case-sensitive, so "Wait" and "left" are unknown. A count of -1 or
  // 4294967296 is refused rather than wrapped to 32 bits. The message quotes everything after the
  // command, as in "1 65536", not just the number at fault.
  struct Case {
    const char* text;
    uint32_t line;
    const char* message;
  } cases[] = {
      {"wait 1\n\njump 3\n", 3, "unknown command \"jump\""},
      {"key Enter", 1, "unknown key name \"Enter\""},
      {"# x\ndown left", 2, "unknown key name \"left\""},
      {"key", 1, "key needs a key name"},
      {"wait", 1, "wait needs a number"},
      {"wait -1", 1, "wait needs a whole number from 0 to 4294967295, not \"-1\""},
      {"sleep 2x", 1, "sleep needs a whole number from 0 to 4294967295, not \"2x\""},
      {"wait 4294967296", 1, "wait needs a whole number from 0 to 4294967295, not \"4294967296\""},
      {"shot", 1, "shot needs a file name"},
      {"quit now", 1, "quit takes nothing after it, not \"now\""},
      {"Wait 1", 1, "unknown command \"Wait\""},
      {"click 10", 1, "click needs X Y, two whole numbers from 0 to 65535, not \"10\""},
      {"move 1 65536", 1, "move needs X Y, two whole numbers from 0 to 65535, not \"1 65536\""},
      {"type zo-e", 1, "type takes letters, digits and spaces, not \"zo-e\""},
      {"type", 1, "type needs the text to type"},
      {"pad guide", 1, "unknown controller button \"guide\""},
      {"close now", 1, "close takes nothing after it, not \"now\""},
  };
  for (const Case& c : cases) {
    std::vector<ScriptCommand> commands;
    ScriptError error;
    EXPECT_FALSE(ParseScript(c.text, commands, error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_EQ(error.message, c.message) << c.text;
  }
}

TEST(Script, StopsAtTheFirstFaultKeepingWhatCameBefore) {
  std::vector<ScriptCommand> commands;
  ScriptError error;
  EXPECT_FALSE(ParseScript("wait 1\nkey Up\nbogus\nwait 2\n", commands, error));
  // The two commands before the fault stay in the list and the valid "wait 2" after it is never
  // reached, so a caller has to go by the result, not by whether the list is empty.
  EXPECT_EQ(commands.size(), 2u);
  EXPECT_EQ(error.line, 3u);
}

TEST(Script, EmptyAndBinaryTextIsHandled) {
  std::vector<ScriptCommand> commands;
  ScriptError error;
  // An empty script is valid and simply holds no commands.
  EXPECT_TRUE(ParseScript("", commands, error));
  EXPECT_TRUE(commands.empty());
  const std::string binary("\0\xff\n\x01", 4);
  EXPECT_FALSE(ParseScript(binary, commands, error));
  EXPECT_EQ(error.line, 1u);
}

}  // namespace
}  // namespace zintaro
