// Fuzz target: resuming a game from "save.dat" on the game screen itself.
//
// On the headless machine, a save the loader refuses starts a new game and leaves the file
// alone; one it accepts resumes as it was saved, plays on, and when the player saves and quits
// again, the new save resumes too.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "game/board.h"
#include "platform/headless/headless_platform.h"
#include "screens/game_app.h"
#include "screens/game_screen.h"
#include "store/saved_game.h"

using zintaro::fuzz::Require;

namespace zintaro {
namespace {

// Longer than any removal on any grid takes.
constexpr int kFramesPerRemoval = 4096;

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::unique_ptr<Screen> BlankScreens(GameApp& app, ScreenId) {
  return std::make_unique<Screen>(app);
}

// What the screen would write if it saved now.
std::vector<uint8_t> ScreenState(const GameScreen& screen, uint8_t reserved) {
  const GameProgress progress{screen.LevelIndex(), screen.Difficulty(), reserved,
                              screen.TotalScore(), screen.Phase()};
  return EncodeSavedGame(progress, screen.GetBoard());
}

void PlayOutTheRemoval(GameScreen& screen) {
  for (int frame = 0; screen.Phase() != 0 && !screen.Stopped(); ++frame) {
    Require(frame < kFramesPerRemoval, "a removal ends within a bound");
    screen.Frame();
  }
}

// Walks the cursor to the first group and presses the action key on it, as a player would.
void SelectAGroup(GameScreen& screen) {
  const Board& board = screen.GetBoard();
  for (int32_t row = 0; row < board.rows; ++row) {
    for (int32_t column = 0; column < board.columns; ++column) {
      const Cell& cell = board.At(column, row);
      if (!cell.IsBlock() || cell.links == 0) continue;
      while (board.cursorRow != row) screen.KeyDown(KeyCode::Down);
      while (board.cursorColumn != column) screen.KeyDown(KeyCode::Right);
      screen.KeyDown(KeyCode::Action);
      return;
    }
  }
}

}  // namespace
}  // namespace zintaro

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zintaro;
  const std::string savePath = fuzz::WriteInput("save.dat", data, size);
  const std::string home = std::filesystem::path(savePath).parent_path().string();
  platform::HeadlessPlatform machine(home + "/zintaro", 4242);
  GameApp app(machine, BlankScreens);
  app.Init();
  for (int frame = 0; frame < 10 && app.SwitchPending(); ++frame) app.Frame();

  GameProgress saved;
  Board savedBoard;
  const bool accepted = DecodeSavedGame(data, size, saved, savedBoard);
  GameScreen screen(app, GameScreen::kResume);
  screen.Enter();
  Require(ReadAll(savePath) == std::vector<uint8_t>(data, data + size),
          "resuming leaves the save alone");
  if (!accepted) {
    Require(screen.TotalScore() == 0 && screen.LevelIndex() == 1 && screen.Phase() == 0,
            "a save that cannot be resumed starts a new game");
    return 0;
  }
  // Resuming draws the game at once, one frame of it, so compare what does not move.
  Require(screen.TotalScore() == saved.totalScore && screen.Difficulty() == saved.difficulty &&
              screen.LevelIndex() == saved.levelIndex,
          "the game resumes where it was saved");

  PlayOutTheRemoval(screen);
  if (!screen.Stopped()) {
    SelectAGroup(screen);
    PlayOutTheRemoval(screen);
  }
  if (screen.Stopped()) return 0;

  // Pause, "SAVE AND QUIT": the game as it stands now goes to the file, and resumes from it.
  screen.KeyDown(KeyCode::Back);
  Require(screen.Paused() && screen.MenuSelection() == GameScreen::kSaveAndQuit,
          "the pause menu opens on saving");
  const std::vector<uint8_t> state = ScreenState(screen, saved.reserved);
  screen.KeyDown(KeyCode::Action);
  Require(ReadAll(savePath) == state, "saving writes the game as it stands");
  GameProgress again;
  Board againBoard;
  Require(LoadGame(savePath, again, againBoard), "a game saved after resuming resumes again");
  return 0;
}
