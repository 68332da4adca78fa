// Scripted runs of the game screen on the headless machine: a font whose text can be read back
// from the screen, and a program whose other screens are blank ones that only note their ids.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/board.h"
#include "game/levels.h"
#include "gfx/font.h"
#include "platform/headless/headless_platform.h"
#include "screens/game_app.h"
#include "screens/game_screen.h"
#include "screens/screen_factory.h"
#include "shell/script.h"
#include "test_files.h"

namespace zintaro::testing {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

inline constexpr int32_t kWidth = 176;
inline constexpr int32_t kHeight = 220;
inline constexpr Colour kWhite = 0xFFFF;
inline constexpr Colour kRed = 0xF800;

// A font that can be read back from the screen: every glyph is 3 pixels wide, so characters and
// spaces step 4 pixels; a digit d is d + 1 pixels high, any other character 2.
inline void WriteFont(const fs::path& path) {
  Font font;
  for (int code = 33; code <= 126; ++code) {
    const uint8_t height = code >= '0' && code <= '9' ? static_cast<uint8_t>(code - '0' + 1) : 2;
    font.AddImage(Image(3, height, std::vector<Colour>(3u * height, kWhite)));
  }
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(font.Save(path.string()));
}

inline Colour At(const std::vector<uint16_t>& display, int32_t x, int32_t y) {
  return display[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
}

// The digits and spaces of the text whose top is at y 4, read through the font above; characters
// in another colour than `ink` read as spaces.
inline std::string ReadScoreLine(const std::vector<uint16_t>& display, Colour ink = kWhite) {
  constexpr int32_t top = 4;
  int32_t first = -1;
  int32_t last = -1;
  for (int32_t x = 0; x < kWidth; ++x) {
    if (At(display, x, top) == 0) continue;
    if (first < 0) first = x;
    last = x;
  }
  std::string text;
  for (int32_t x = first; first >= 0 && x <= last; x += 4) {
    int32_t height = 0;
    while (height < Board::topMargin - top && At(display, x, top + height) == ink) ++height;
    text.push_back(height == 0 ? ' ' : static_cast<char>('0' + height - 1));
  }
  // Centred: the line and its trailing empty column split the width evenly.
  const int32_t width = static_cast<int32_t>(text.size()) * 4;
  if (first != kWidth / 2 - width / 2) text += " (not centred)";
  return text;
}

inline int32_t CountInRow(const std::vector<uint16_t>& display, int32_t y, Colour colour) {
  int32_t count = 0;
  for (int32_t x = 0; x < kWidth; ++x) count += At(display, x, y) == colour ? 1 : 0;
  return count;
}

// Stands in for the intro: asks for the screen under test at once.
class Opener : public Screen {
 public:
  Opener(GameApp& app, ScreenId first) : Screen(app), next(first) {}
  void Enter() override { owner.SwitchScreen(next); }

 private:
  ScreenId next;
};

// One frame of a removal, as the game screen runs it, for a board followed beside the screen's.
inline void Advance(int8_t& phase, Board& board, Surface& surface) {
  if (phase == 1 && !board.ShrinkStep(surface)) phase = 2;
  else if (phase == 2 && !board.FallStep()) phase = 3;
  else if (phase == 3 && !board.SlideStep()) phase = 4;
}

// A board of difficulty 1 and `colours` colours with blocks only in its bottom row, one digit a
// colour, a dot an empty cell; the cursor on the bottom-left cell.
inline Board BottomRow(std::string_view marks, uint8_t colours = 3) {
  Board board;
  board.Setup(BlockSizeFor(1));
  board.Generate(colours, 5);
  for (int32_t row = 0; row < board.rows; ++row) {
    for (int32_t column = 0; column < board.columns; ++column) {
      Cell& cell = board.At(column, row);
      const char mark = column < static_cast<int32_t>(marks.size()) ? marks[column] : '.';
      cell.colour = mark == '.' ? 0 : static_cast<uint8_t>(mark - '0');
      if (row != board.rows - 1 || mark == '.') cell.state = Cell::Empty;
    }
  }
  int32_t remaining = 0;
  board.ComputeLinks(remaining);
  board.cursorColumn = 0;
  board.cursorRow = static_cast<int8_t>(board.rows - 1);
  return board;
}

class GamePlayTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kSeed = 31337;

  GamePlayTest() { WriteFont(folder.Path() / "Game_Sprite" / "font.spr"); }

  fs::path SavePath() const { return folder.Path() / "save.dat"; }
  // The aids the next Open finds in the game folder.
  void WriteAids(std::string_view text) {
    ASSERT_TRUE(folder.Write("aids.txt", Bytes(text.begin(), text.end())));
  }

  // Starts the program afresh in the game folder; the game screen follows right after the intro
  // and every screen it leads to is a blank one whose id is noted in `reached`.
  void Open(ScreenId start) {
    app.reset();
    reached.clear();
    machine = std::make_unique<platform::HeadlessPlatform>(folder.PathOf("zintaro"), kSeed);
    app = std::make_unique<GameApp>(
        *machine, [this, start](GameApp& owner, ScreenId id) -> std::unique_ptr<Screen> {
          reached.push_back(id);
          if (id == ScreenId::Intro) return std::make_unique<Opener>(owner, start);
          if (id == ScreenId::NewGame || id == ScreenId::ResumeGame) return CreateScreen(owner, id);
          return std::make_unique<Screen>(owner);
        });
    ASSERT_TRUE(app->Init());
  }

  void Play(std::string_view script) {
    std::vector<ScriptCommand> commands;
    ScriptError error;
    ASSERT_TRUE(ParseScript(script, commands, error)) << error.line << ": " << error.message;
    machine->SetScript(std::move(commands), "game");
    app->Run();
    ASSERT_FALSE(machine->Failed()) << machine->Failure();
  }

  GameScreen* Game() const { return dynamic_cast<GameScreen*>(app->CurrentScreen()); }
  const std::vector<uint16_t>& Display() const { return machine->Display(); }

  TestFolder folder;
  std::unique_ptr<platform::HeadlessPlatform> machine;
  std::unique_ptr<GameApp> app;
  std::vector<ScreenId> reached;
};

}  // namespace zintaro::testing
