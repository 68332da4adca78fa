// The game screen: keys, the removal frame by frame, the end of a level and the pause menu.
#include "screens/game_screen.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <string_view>
#include <utility>

#include "game/levels.h"
#include "screens/game_app.h"
#include "store/file_replace.h"
#include "store/saved_game.h"
#include "shell/key_table.h"

namespace zintaro {
namespace {

constexpr Colour kWhite = 0xFFFF;
constexpr Colour kRed = 0xF800;
constexpr Colour kBlack = 0;
// The previewed group's points stand out from the rest of the score line.
constexpr Colour kPreviewColour = 0xFFE0;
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
// The messages over a lost and a cleared level; "Level cleared" stands about a second.
constexpr std::string_view kLostMessage = "No moves left\nAny key: try again";
constexpr std::string_view kClearedMessage = "Level cleared";
constexpr int32_t kMessageY = 100;
constexpr int32_t kClearedFrames = 60;
// The dark band under menu items and messages reaches this far beyond their text.
constexpr int32_t kBandMargin = 6;
// On blocks this small a one-pixel cursor is lost among the colours.
constexpr uint8_t kLargestSmallBlock = 12;
constexpr const char* kSaveFile = "save.dat";
constexpr std::string_view kSaveFailedText = "Could not save the game";

enum RemovalStage : int8_t { kIdle = 0, kRemoving = 1, kFalling = 2, kClosing = 3, kChecking = 4 };

// A resumed total may stand anywhere in its 32 bits; it stops at the largest rather than wrap.
void AddPoints(int32_t& total, int64_t points) {
  const int64_t sum = static_cast<int64_t>(total) + points;
  total = static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
}

// A black band in the middle of the picture, under text centred from `top` to `bottom` whose
// widest line is `width` pixels.
void DrawBand(Surface& picture, int32_t top, int32_t bottom, int32_t width) {
  const int32_t centre = picture.Width() / 2;
  const int32_t half = width / 2 + kBandMargin;
  picture.FillRect(centre - half, top - kBandMargin / 2, centre + half, bottom + kBandMargin / 2,
                   kBlack);
}

int32_t WidestLine(const Font& font, std::string_view text) {
  int32_t widest = 0;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    widest = std::max(widest, font.TextLineWidth(text.substr(start, end - start)));
    start = end + 1;
  }
  return widest;
}

// White text centred on a band of its own.
void DrawMessage(Surface& picture, Font& font, int32_t top, std::string_view text) {
  const auto lines = static_cast<int32_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  DrawBand(picture, top, top + lines * font.LineSpacing(), WidestLine(font, text));
  font.SetColour(kWhite);
  font.DrawTextCentred(top, text, picture);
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
  undoHistory.Clear();
  clearedFrames = 0;
  board.Generate(ColoursAt(levelIndex), owner.TickCount());
  phase = kIdle;
  Changed();
  Frame();
}

void GameScreen::LevelComplete() {
  // Nothing of a banked level can be taken back, also while it still stands lost on the screen.
  undoHistory.Clear();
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
    saveFailed = false;
    return;
  }
  levelIndex = 1;
  ++difficulty;
  board.Release();
  board.Setup(BlockSizeFor(difficulty));
}

void GameScreen::Frame() {
  if (stopped) return;
  // A frame in which nothing on the board, the score line or the menu changed would draw the
  // very picture the back buffer holds already.
  if (paused) {
    if (pictureStale) DrawMenu();
    pictureStale = false;
    return;
  }
  RunRemoval();
  if (stopped && finished) return;
  // "Level cleared" stands its time; the frame that takes it away draws the board again.
  if (clearedFrames > 0 && --clearedFrames == 0) Changed();
  if (!pictureStale) return;
  pictureStale = false;

  DrawPlay(owner.backBuffer, false);
}

bool GameScreen::Still() const {
  // A stopped level waits for a key; a paused one draws its menu only when it changed.
  if (stopped) return true;
  if (pictureStale) return false;
  return paused || (phase == kIdle && clearedFrames == 0);
}

void GameScreen::DrawPlay(Surface& picture, bool wholeBoard) {
  if (wholeBoard || phase != kRemoving) {
    board.Draw(picture, Look());
    boardHidden = false;
  }
  DrawPreview(picture);
  DrawScoreLine(picture);
  DrawLevelMessages(picture);
}

BoardLook GameScreen::Look() const {
  BoardLook look;
  if (owner.aids.hints && board.blockSize <= kLargestSmallBlock) look.cursorWidth = 2;
  look.symbols = owner.aids.blockSymbols;
  return look;
}

void GameScreen::DrawPreview(Surface& picture) {
  previewPoints = -1;
  // Only a board at rest has links, and with them groups.
  if (!owner.aids.groupPreview || phase != kIdle || stopped) return;
  std::array<bool, Board::maxCells> group{};
  const int32_t count = board.FindGroup(board.cursorColumn, board.cursorRow, group);
  if (count == 0) return;
  board.DrawGroupOutline(picture, group, kWhite);
  previewPoints = Board::GroupPoints(count, board.colours);
}

void GameScreen::DrawScoreLine(Surface& picture) {
  // The strip above the grid holds nothing but the score line. A shrink frame keeps the last
  // picture, whose older score would show through the new one's glyphs.
  picture.FillRect(0, 0, picture.Width(), Board::topMargin, 0);
  Font& font = owner.font;
  font.SetColour(kWhite);
  const std::string line = ScoreLine();
  font.DrawTextCentred(kScoreLineY, line, picture);
  if (previewPoints < 0) return;
  // The points stand where the level score would; drawn again over it, they take another colour.
  const std::string before = ScoreLineStart();
  const int32_t x = (picture.Width() >> 1) - (font.TextLineWidth(line) >> 1) +
                    font.TextLineWidth(before);
  font.SetColour(kPreviewColour);
  font.DrawTextLine(x, kScoreLineY, LevelField(), picture);
  font.SetColour(kWhite);
}

void GameScreen::DrawLevelMessages(Surface& picture) {
  if (!owner.aids.hints) return;
  if (stopped && !finished) {
    DrawMessage(picture, owner.font, kMessageY, kLostMessage);
    return;
  }
  if (clearedFrames > 0) DrawMessage(picture, owner.font, kMessageY, kClearedMessage);
}

void GameScreen::RunRemoval() {
  switch (phase) {
    case kRemoving:
      // The shrink paints only the shrinking blocks, over whatever the last frame left.
      if (boardHidden) {
        board.Draw(owner.backBuffer, Look());
        boardHidden = false;
      }
      if (!board.ShrinkStep(owner.backBuffer)) phase = kFalling;
      Changed();
      break;
    case kFalling:
      if (!board.FallStep()) phase = kClosing;
      Changed();
      break;
    case kClosing:
      if (!board.SlideStep()) phase = kChecking;
      Changed();
      break;
    case kChecking:
      CheckLevel();
      Changed();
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
  if (remaining == 0) AddPoints(totalScore, ClearBonus(difficulty));
  LevelComplete();
  if (finished) return;
  NewLevel();
  phase = kIdle;
  if (owner.aids.hints) clearedFrames = kClearedFrames;
}

void GameScreen::DrawMenu() {
  Font& font = owner.font;
  if (owner.aids.hints) {
    int32_t widest = 0;
    for (std::string_view item : kMenuItems) widest = std::max(widest, font.TextLineWidth(item));
    const auto lastTop = kMenuTop + kMenuSpacing * static_cast<int32_t>(kMenuItems.size() - 1);
    DrawBand(owner.backBuffer, kMenuTop, lastTop + font.LineSpacing(), widest);
  }
  for (size_t item = 0; item < kMenuItems.size(); ++item) {
    owner.font.SetColour(item == menuSelection ? kRed : kWhite);
    owner.font.DrawTextCentred(kMenuTop + kMenuSpacing * static_cast<int32_t>(item),
                               kMenuItems[item], owner.backBuffer);
  }
  if (!saveFailed) return;
  if (owner.aids.hints) {
    DrawMessage(owner.backBuffer, font, kSavingY, kSaveFailedText);
  } else {
    font.SetColour(kWhite);
    font.DrawTextCentred(kSavingY, kSaveFailedText, owner.backBuffer);
  }
}

std::string GameScreen::ScoreLine() const {
  std::array<char, 32> rest{};
  std::snprintf(rest.data(), rest.size(), "    %.2d    %.2d", LevelNumber(difficulty, levelIndex),
                difficulty);
  return ScoreLineStart() + LevelField() + rest.data();
}

std::string GameScreen::ScoreLineStart() const {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.7d    ", totalScore);
  return text.data();
}

std::string GameScreen::LevelField() const {
  std::array<char, 32> text{};
  const long long points = previewPoints >= 0 ? previewPoints : board.levelScore;
  std::snprintf(text.data(), text.size(), "%.4lld", points);
  return text.data();
}

bool GameScreen::Assisted() const { return (reserved & kAssistedGame) != 0; }

void GameScreen::KeyDown(KeyCode code) {
  if (leaving) return;
  if (clearedFrames > 0) {
    // The message goes with the first key; a shrink then starts from a whole board again.
    clearedFrames = 0;
    boardHidden = true;
  }

  if (code == KeyCode::Undo && owner.aids.undo) {
    if (!paused) TakeBack();
  } else if (code == KeyCode::Key1) {
    if (finished) return;
    LevelComplete();
    // The game is over, or the level was lost before: the next key starts what comes next.
    if (stopped) return;
    NewLevel();
  } else if (code == KeyCode::Back && !stopped) {
    if (!paused) {
      paused = true;
      owner.backBuffer.Darken(kMenuDim, true, true, true);
    } else {
      CloseMenu();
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
        SelectGroup();
        break;
      default:
        break;
    }
  }
  Changed();
}

void GameScreen::Changed() {
  pictureStale = true;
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
  Changed();
}

void GameScreen::PenDown(int32_t x, int32_t y) {
  if (leaving) return;
  if (paused) {
    const int32_t item = MenuItemAt(x, y);
    if (item < 0) return;
    menuSelection = static_cast<uint8_t>(item);
    MenuAction();
    Changed();
  } else if (stopped) {
    KeyDown(KeyCode::Action);
  } else if (PointCursor(x, y)) {
    KeyDown(KeyCode::Action);
  }
}

KeyCode GameScreen::ContextKey(uint32_t virtualKey) const {
  return virtualKey == kStartVirtualKey ? KeyCode::Back : Screen::ContextKey(virtualKey);
}

void GameScreen::Closing() {
  if (!leaving && !stopped) SaveGame();
}

void GameScreen::Hiding() {
  if (leaving || stopped || savedOutOfSight) return;
  const std::string path = owner.DataPath(kSaveFile);
  // No file at all comes back as an empty one, which the main menu makes of it anyway.
  if (!ReadSavedGameFile(path, saveBeforeHiding)) saveBeforeHiding.clear();
  savedOutOfSight = SaveGame();
}

void GameScreen::Showing() {
  if (!savedOutOfSight) return;
  savedOutOfSight = false;
  const std::string path = owner.DataPath(kSaveFile);
  if (!ReplaceFile(path, saveBeforeHiding.data(), saveBeforeHiding.size()))
    owner.ReportSaveFailure("the game", path);
  saveBeforeHiding.clear();
}

void GameScreen::SelectGroup() {
  const bool remember = owner.aids.undo;
  BoardState before;
  if (remember) before = StateOf(board);
  if (!board.Select()) {
    PlayClip(slideClip);
    return;
  }
  if (remember) undoHistory.Push(std::move(before));
  PlayClip(selectClip);
  board.ClearLinks();
  phase = kRemoving;
}

void GameScreen::TakeBack() {
  // A lost level can be taken back too; a finished game cannot.
  if (finished || !undoHistory.TakeBack(board)) return;
  phase = kIdle;
  stopped = false;
  boardHidden = true;
  reserved |= kAssistedGame;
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
        if (!SaveGame()) {
          // Nothing is lost yet: the menu stays, dimmed over the game as before, and says so.
          saveFailed = true;
          DrawPlay(picture, true);
          picture.Darken(kMenuDim, true, true, true);
          break;
        }
      }
      SwitchTo(ScreenId::MainMenu);
      break;
    case kQuitGame:
      EnterScore();
      // A save left in place would let the game be resumed, and its score counted, again.
      if (const std::string path = owner.DataPath(kSaveFile); !MarkNoSavedGame(path))
        owner.ReportSaveFailure("the end of the game", path);
      break;
    case kRestartLevel:
      NewLevel();
      CloseMenu();
      break;
    default:
      CloseMenu();
      break;
  }
}

void GameScreen::CloseMenu() {
  paused = false;
  saveFailed = false;
  boardHidden = true;
}

void GameScreen::EnterScore() {
  const int32_t entry = owner.highscores.Insert(totalScore);
  if (entry == -1) {
    SwitchTo(ScreenId::MainMenu);
    return;
  }
  owner.highscores.newEntryIndex = entry;
  owner.highscores.newEntryAssisted = Assisted();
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
  const std::string path = owner.DataPath(kSaveFile);
  if (::zintaro::SaveGame(path, progress, board, &undoHistory)) return true;
  owner.ReportSaveFailure("the game", path);
  return false;
}

bool GameScreen::LoadGame() {
  GameProgress progress;
  if (!::zintaro::LoadGame(owner.DataPath(kSaveFile), progress, board, &undoHistory))
    return false;
  // Without the aid nothing is taken back, and the next save is the game alone again.
  if (!owner.aids.undo) undoHistory.Clear();
  levelIndex = progress.levelIndex;
  difficulty = progress.difficulty;
  reserved = progress.reserved;
  totalScore = progress.totalScore;
  phase = progress.phase;
  stopped = false;
  Changed();
  Frame();
  return true;
}

}  // namespace zintaro
