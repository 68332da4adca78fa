// The game screen: keys, the removal frame by frame, the end of a level and the pause menu.
#include "screens/game_screen.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <string_view>

#include "game/levels.h"
#include "screens/game_app.h"
#include "store/saved_game.h"
#include "shell/key_table.h"

namespace zintaro {
namespace {

constexpr Colour kWhite = 0xFFFF;
constexpr Colour kRed = 0xF800;
constexpr int32_t kScoreLineY = 4;
constexpr int32_t kSavingY = 152;
constexpr int32_t kFinishedY = 80;
// Each pause-menu item's top; the highlighted one is red.
constexpr int32_t kMenuTop = 80;
constexpr int32_t kMenuSpacing = 14;
constexpr std::array<std::string_view, 4> kMenuItems = {"SAVE AND QUIT", "QUIT GAME",
                                                        "RESTART LEVEL", "BACK TO GAME"};
// How far the picture is dimmed behind the pause menu and the end of the game, and behind the
// saving message.
constexpr uint32_t kMenuDim = 80;
constexpr uint32_t kSavingDim = 100;
// The pointer takes a pause-menu item within this many pixels beside its text and from this
// many above it down to the next item.
constexpr int32_t kMenuItemMargin = 6;
constexpr int32_t kMenuItemAbove = 3;
// Clearing every block is worth this many points times the difficulty.
constexpr int32_t kEmptyBoardBonus = 10;
constexpr const char* kSaveFile = "save.dat";

enum RemovalStage : int8_t { kIdle = 0, kRemoving = 1, kFalling = 2, kClosing = 3, kChecking = 4 };

// A resumed total may stand anywhere in its 32 bits; it stops at the largest rather than wrap.
void AddPoints(int32_t& total, int64_t points) {
  const int64_t sum = static_cast<int64_t>(total) + points;
  total = static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
}

}  // namespace

GameScreen::GameScreen(GameApp& app, uint8_t gameMode) : Screen(app), mode(gameMode) {}

void GameScreen::Enter() {
  owner.font.SetColour(kWhite);
  paused = false;
  menuSelection = 0;
  finished = false;
  if (owner.settings.sound != 0) {
    slideClip = std::make_unique<SoundClip>();
    if (!slideClip->Load(owner.BuildPath("Game_Sound\\slide.wav"))) slideClip.reset();
    selectClip = std::make_unique<SoundClip>();
    if (!selectClip->Load(owner.BuildPath("Game_Sound\\select.wav"))) selectClip.reset();
  }
  if (mode == kResume && LoadGame()) return;

  totalScore = 0;
  levelIndex = 1;
  reserved = 0;
  difficulty = owner.settings.startingDifficulty;
  if (BlockSizeFor(difficulty) == 0) difficulty = kFirstDifficulty;
  board.Setup(BlockSizeFor(difficulty));
  NewLevel();
}

void GameScreen::Leave() {
  slideClip.reset();
  selectClip.reset();
}

void GameScreen::NewLevel() {
  stopped = false;
  board.Generate(static_cast<uint8_t>(levelIndex + 2), owner.TickCount());
  phase = kIdle;
  Frame();
  owner.SetRedraw();
}

void GameScreen::LevelComplete() {
  AddPoints(totalScore, board.levelScore);
  // Banked: a lost level stays on screen after "1", and a second "1" must not count it again.
  board.levelScore = 0;
  ++levelIndex;
  if (levelIndex < LevelLimit(difficulty)) return;

  if (LevelNumber(difficulty, levelIndex) == kGameFinished) {
    Surface& picture = owner.backBuffer;
    picture.Darken(kMenuDim, true, true, true);
    owner.font.SetColour(kWhite);
    owner.font.DrawTextCentred(kFinishedY, "You finished the game !!", picture);
    owner.Present();
    stopped = true;
    finished = true;
    // A menu left open would hide the message and hold on to keys the end of the game needs.
    paused = false;
    return;
  }
  levelIndex = 1;
  ++difficulty;
  board.Release();
  board.Setup(BlockSizeFor(difficulty));
}

void GameScreen::Frame() {
  if (stopped) return;
  if (paused) {
    DrawMenu();
    return;
  }
  RunRemoval();
  if (stopped && finished) return;

  Surface& picture = owner.backBuffer;
  if (phase != kRemoving) {
    board.Draw(picture);
    boardHidden = false;
  }
  // The strip above the grid holds nothing but the score line. A shrink frame keeps the last
  // picture, whose older score would show through the new one's glyphs.
  picture.FillRect(0, 0, picture.Width(), Board::topMargin, 0);
  owner.font.SetColour(kWhite);
  owner.font.DrawTextCentred(kScoreLineY, ScoreLine(), picture);
}

void GameScreen::RunRemoval() {
  switch (phase) {
    case kRemoving:
      // The shrink paints only the shrinking blocks, over whatever the last frame left.
      if (boardHidden) {
        board.Draw(owner.backBuffer);
        boardHidden = false;
      }
      if (!board.ShrinkStep(owner.backBuffer)) phase = kFalling;
      owner.SetRedraw();
      break;
    case kFalling:
      if (!board.FallStep()) phase = kClosing;
      owner.SetRedraw();
      break;
    case kClosing:
      if (!board.SlideStep()) phase = kChecking;
      owner.SetRedraw();
      break;
    case kChecking:
      CheckLevel();
      owner.SetRedraw();
      break;
    default:
      break;
  }
}

void GameScreen::CheckLevel() {
  int32_t remaining = 0;
  if (board.ComputeLinks(remaining)) {
    phase = kIdle;
    return;
  }
  if (remaining > 0 && !board.SingleColoursOnly()) {
    // Lost: the picture stays until a key starts the level again.
    stopped = true;
    phase = kIdle;
    return;
  }
  if (remaining == 0) AddPoints(totalScore, kEmptyBoardBonus * difficulty);
  LevelComplete();
  if (finished) return;
  NewLevel();
  phase = kIdle;
}

void GameScreen::DrawMenu() {
  for (size_t item = 0; item < kMenuItems.size(); ++item) {
    owner.font.SetColour(item == menuSelection ? kRed : kWhite);
    owner.font.DrawTextCentred(kMenuTop + kMenuSpacing * static_cast<int32_t>(item),
                               kMenuItems[item], owner.backBuffer);
  }
}

std::string GameScreen::ScoreLine() const {
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "%.7d    %.4d    %.2d    %.2d", totalScore,
                board.levelScore, LevelNumber(difficulty, levelIndex), difficulty);
  return text.data();
}

void GameScreen::KeyDown(KeyCode code) {
  if (leaving) return;

  if (code == KeyCode::Key1) {
    if (finished) return;
    LevelComplete();
    // The game is over, or the level was lost before: the next key starts what comes next.
    if (stopped) return;
    NewLevel();
  } else if (code == KeyCode::Back && !stopped) {
    paused = !paused;
    if (paused) {
      owner.backBuffer.Darken(kMenuDim, true, true, true);
    } else {
      boardHidden = true;
    }
  } else if (paused) {
    switch (code) {
      case KeyCode::Up:
        menuSelection = menuSelection == 0 ? kBackToGame : static_cast<uint8_t>(menuSelection - 1);
        break;
      case KeyCode::Down:
        menuSelection = menuSelection == kBackToGame ? 0 : static_cast<uint8_t>(menuSelection + 1);
        break;
      case KeyCode::Action:
        MenuAction();
        break;
      default:
        break;
    }
  } else if (stopped) {
    if (finished) {
      EnterScore();
    } else {
      // Lost: the same level on a fresh board, without the points it had made.
      NewLevel();
    }
  } else {
    switch (code) {
      case KeyCode::Left:
        board.MoveCursor(-1, 0);
        break;
      case KeyCode::Right:
        board.MoveCursor(1, 0);
        break;
      case KeyCode::Up:
        board.MoveCursor(0, -1);
        break;
      case KeyCode::Down:
        board.MoveCursor(0, 1);
        break;
      case KeyCode::Action:
        if (board.Select()) {
          PlayClip(selectClip);
          board.ClearLinks();
          phase = kRemoving;
        } else {
          PlayClip(slideClip);
        }
        break;
      default:
        break;
    }
  }
  owner.SetRedraw();
}

int32_t GameScreen::MenuItemAt(int32_t x, int32_t y) const {
  for (size_t item = 0; item < kMenuItems.size(); ++item) {
    const int32_t top = kMenuTop + kMenuSpacing * static_cast<int32_t>(item) - kMenuItemAbove;
    const int32_t width = owner.font.TextLineWidth(kMenuItems[item]) + 2 * kMenuItemMargin;
    const int32_t left = (owner.width - width) / 2;
    if (x >= left && x < left + width && y >= top && y < top + kMenuSpacing)
      return static_cast<int32_t>(item);
  }
  return -1;
}

bool GameScreen::PointCursor(int32_t x, int32_t y) {
  if (board.blockSize == 0 || x < board.leftMargin || y < Board::topMargin) return false;
  const int32_t column = (x - board.leftMargin) / board.blockSize;
  const int32_t row = (y - Board::topMargin) / board.blockSize;
  if (!board.InGrid(column, row) || !board.At(column, row).IsBlock()) return false;
  board.cursorColumn = static_cast<int8_t>(column);
  board.cursorRow = static_cast<int8_t>(row);
  return true;
}

void GameScreen::PenMove(int32_t x, int32_t y) {
  if (leaving || (stopped && !paused)) return;
  if (paused) {
    const int32_t item = MenuItemAt(x, y);
    if (item < 0 || item == menuSelection) return;
    menuSelection = static_cast<uint8_t>(item);
  } else {
    const int8_t column = board.cursorColumn;
    const int8_t row = board.cursorRow;
    if (!PointCursor(x, y) || (column == board.cursorColumn && row == board.cursorRow)) return;
  }
  owner.SetRedraw();
}

void GameScreen::PenDown(int32_t x, int32_t y) {
  if (leaving) return;
  if (paused) {
    const int32_t item = MenuItemAt(x, y);
    if (item < 0) return;
    menuSelection = static_cast<uint8_t>(item);
    MenuAction();
    owner.SetRedraw();
  } else if (stopped) {
    KeyDown(KeyCode::Action);
  } else if (PointCursor(x, y)) {
    KeyDown(KeyCode::Action);
  }
}

KeyCode GameScreen::ContextKey(uint32_t virtualKey) const {
  return virtualKey == kStartVirtualKey ? KeyCode::Back : Screen::ContextKey(virtualKey);
}

bool GameScreen::Closing() {
  if (leaving || stopped) return true;
  return SaveGame();
}

void GameScreen::MenuAction() {
  switch (menuSelection) {
    case kSaveAndQuit:
      if (!stopped) {
        Surface& picture = owner.backBuffer;
        picture.Darken(kSavingDim, true, true, true);
        owner.font.SetColour(kWhite);
        owner.font.DrawTextCentred(kSavingY, "Saving....please wait", picture);
        owner.Present();
        SaveGame();
      }
      SwitchTo(ScreenId::MainMenu);
      break;
    case kQuitGame:
      EnterScore();
      MarkNoSavedGame(owner.BuildPath(kSaveFile));
      break;
    case kRestartLevel:
      NewLevel();
      paused = false;
      boardHidden = true;
      break;
    default:
      paused = false;
      boardHidden = true;
      break;
  }
}

void GameScreen::EnterScore() {
  const int32_t entry = owner.highscores.Insert(totalScore);
  if (entry == -1) {
    SwitchTo(ScreenId::MainMenu);
    return;
  }
  owner.highscores.newEntryIndex = entry;
  SwitchTo(ScreenId::Highscores);
}

void GameScreen::SwitchTo(ScreenId id) {
  leaving = true;
  owner.SwitchScreen(id);
}

void GameScreen::PlayClip(const std::unique_ptr<SoundClip>& clip) {
  if (clip) owner.sound.Play(clip.get(), false, false, -1);
}

bool GameScreen::SaveGame() {
  const GameProgress progress{levelIndex, difficulty, reserved, totalScore, phase};
  return ::zintaro::SaveGame(owner.BuildPath(kSaveFile), progress, board);
}

bool GameScreen::LoadGame() {
  GameProgress progress;
  if (!::zintaro::LoadGame(owner.BuildPath(kSaveFile), progress, board)) return false;
  levelIndex = progress.levelIndex;
  difficulty = progress.difficulty;
  reserved = progress.reserved;
  totalScore = progress.totalScore;
  phase = progress.phase;
  stopped = false;
  Frame();
  owner.SetRedraw();
  return true;
}

}  // namespace zintaro
