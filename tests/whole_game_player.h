// A player that goes through a whole game on the headless machine and writes down what it did.
//
// From the intro it starts a new game and plays every level of it: it walks the cursor to the
// largest group and takes it, moves on with "1" when a level is lost, and on the way opens the
// pause menu, restarts a level, skips one in the middle of a fall and saves and resumes once.
// Everything it does is also noted as a script, which replays the same game with
// `zintaro --headless`, and every presented frame leaves a digest of its pixels. It also holds
// the game to its word when it says its picture is still: from then until the next message no
// frame may be presented, and the loop must not find the game busy again.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "game/board.h"
#include "platform/headless/headless_platform.h"
#include "screens/game_app.h"
#include "screens/game_screen.h"
#include "shell/key_table.h"

namespace zintaro {

class WholeGamePlayer : public platform::HeadlessPlatform {
 public:
  // A game ends long before this; a player that stops making progress is stopped here.
  static constexpr uint32_t kFrameLimit = 2'000'000;

  WholeGamePlayer(std::string executable, uint32_t seed)
      : HeadlessPlatform(std::move(executable), seed) {}

  void Attach(const GameApp& game) { app = &game; }

  const std::string& Script() const { return script; }
  // One 64-bit FNV-1a digest of the pixels of every presented frame, in order, taken four
  // pixels at a time.
  const std::vector<uint64_t>& FrameDigests() const { return digests; }
  // Levels the player saw started, lost ones again included.
  uint32_t LevelsPlayed() const { return levelsPlayed; }
  bool ReachedTheEnd() const { return finished; }
  // Waits the loop made with a still picture, and frames where the game broke that word.
  uint32_t StillWaits() const { return stillWaits; }
  const std::vector<uint32_t>& FramesStillBroken() const { return stillBroken; }

  void WaitStill(uint32_t timeout) override {
    ++stillWaits;
    still = true;
    // The headless machine waits a still picture out as any other wait, by the clock of frames.
    HeadlessPlatform::WaitMessage(timeout);
  }

  void WaitMessage(uint32_t timeout) override {
    if (still) BreakStill();
    HeadlessPlatform::WaitMessage(timeout);
  }

  void EndDraw() override {
    if (still) BreakStill();
    HeadlessPlatform::EndDraw();
    // Four pixels a step keeps a whole game's worth of digests quick, under the sanitizers too.
    const std::vector<uint16_t>& pixels = Display();
    uint64_t digest = 14695981039346656037ull;
    size_t i = 0;
    for (; i + 4 <= pixels.size(); i += 4) {
      const uint64_t four = uint64_t{pixels[i]} | uint64_t{pixels[i + 1]} << 16 |
                            uint64_t{pixels[i + 2]} << 32 | uint64_t{pixels[i + 3]} << 48;
      digest = (digest ^ four) * 1099511628211ull;
    }
    for (; i < pixels.size(); ++i) digest = (digest ^ pixels[i]) * 1099511628211ull;
    digests.push_back(digest);
  }

  bool PeekMessage(platform::Message& message) override {
    if (!quitting && FramesStarted() != decidedAt) {
      decidedAt = FramesStarted();
      Decide();
    }
    const bool taken = HeadlessPlatform::PeekMessage(message);
    if (taken) still = false;
    return taken;
  }

 private:
  struct Step {
    KeyCode key;
    uint32_t framesBefore;  // frames to run since the step before
  };

  void Decide() {
    if (FramesStarted() >= kFrameLimit) return Stop();
    const Screen* current = app == nullptr ? nullptr : app->CurrentScreen();
    const auto* shown = dynamic_cast<const GameScreen*>(current);
    if (shown != nullptr && shown->Finished()) finished = true;
    if (!plan.empty()) {
      if (FramesStarted() - lastKeyFrame < plan.front().framesBefore) return;
      const KeyCode key = plan.front().key;
      plan.pop_front();
      return Press(key);
    }
    if (app == nullptr || app->SwitchPending() || app->CurrentScreen() == nullptr) return;
    const auto* game = dynamic_cast<const GameScreen*>(app->CurrentScreen());
    if (game == nullptr) return OutsideTheGame();
    if (game->Finished()) return Plan({{KeyCode::Action, 30}});
    if (game->Stopped()) return Plan({{KeyCode::Key1, 20}, {KeyCode::Down, 1}});
    if (game->Paused()) return;
    NoteLevel(*game);
    if (game->Phase() == 2 && levelsPlayed == 3 && !skipped) {
      skipped = true;
      return Plan({{KeyCode::Key1, 0}});
    }
    if (game->Phase() != 0) return;
    ++moves;
    if (levelsPlayed == 1 && moves == 2) {
      // Through the pause menu and back: down, up past the top and down again to the first
      // item, which the menu keeps for its next opening, and closed with "Back".
      return Plan({{KeyCode::Back, 0},
                   {KeyCode::Down, 2},
                   {KeyCode::Up, 2},
                   {KeyCode::Up, 2},
                   {KeyCode::Down, 2},
                   {KeyCode::Back, 2},
                   {KeyCode::Right, 2}});
    }
    if (levelsPlayed == 2 && moves == 2 && !restarted) {
      restarted = true;
      return Plan({{KeyCode::Back, 0},
                   {KeyCode::Down, 2},
                   {KeyCode::Down, 2},
                   {KeyCode::Action, 2}});
    }
    if (levelsPlayed == 5 && moves == 3 && !saved) {
      saved = true;
      return Plan({{KeyCode::Back, 0}, {KeyCode::Action, 3}});
    }
    TakeLargestGroup(game->GetBoard());
  }

  void OutsideTheGame() {
    if (levelsPlayed > 0 && !(saved && !resumed)) {
      // The table takes the score, or the main menu follows: the game is over either way.
      if (FramesStarted() - lastKeyFrame >= 60) Stop();
      return;
    }
    // The intro is skipped after a while; on the main menu a saved game is resumed, if one was
    // just saved, or a new one started.
    if (!started) {
      started = true;
      return Plan({{KeyCode::Action, 90}, {KeyCode::Action, 30}});
    }
    if (saved && !resumed) {
      resumed = true;
      return Plan({{KeyCode::Down, 20}, {KeyCode::Action, 2}});
    }
  }

  void NoteLevel(const GameScreen& game) {
    const uint32_t level = static_cast<uint32_t>(game.Difficulty()) << 8 | game.LevelIndex();
    const int32_t blocks = BlockCount(game.GetBoard());
    // A fresh board is full; a restarted or lost level starts over at the same number.
    if (level != currentLevel || blocks > lastBlocks) {
      currentLevel = level;
      ++levelsPlayed;
      moves = 0;
    }
    lastBlocks = blocks;
  }

  static int32_t BlockCount(const Board& board) {
    int32_t count = 0;
    for (const Cell& cell : board.cells) count += cell.IsBlock() ? 1 : 0;
    return count;
  }

  void TakeLargestGroup(const Board& board) {
    int32_t best = -1;
    int32_t bestSize = 0;
    Board trial = board;
    for (int32_t index = 0; index < trial.CellCount(); ++index) {
      const int32_t column = index % trial.columns;
      const int32_t row = index / trial.columns;
      // Marking is kept, so every group is measured once, from its first cell.
      const int32_t size = trial.MarkGroup(column, row);
      if (size > bestSize) {
        bestSize = size;
        best = index;
      }
    }
    // No group at rest with no end found would be the game's fault; the frame limit ends it.
    if (best < 0) return;
    std::vector<Step> steps;
    Walk(board.cursorColumn, best % board.columns, board.columns, KeyCode::Left, KeyCode::Right,
         steps);
    Walk(board.cursorRow, best / board.columns, board.rows, KeyCode::Up, KeyCode::Down, steps);
    steps.push_back({KeyCode::Action, 1});
    Plan(steps);
  }

  // The shorter way round to `to`, one cell a frame; the cursor wraps at the edges.
  static void Walk(int32_t from, int32_t to, int32_t count, KeyCode back, KeyCode forth,
                   std::vector<Step>& steps) {
    const int32_t ahead = ((to - from) % count + count) % count;
    const bool forward = ahead <= count - ahead;
    for (int32_t i = 0; i < (forward ? ahead : count - ahead); ++i)
      steps.push_back({forward ? forth : back, 1});
  }

  void Plan(const std::vector<Step>& steps) {
    plan.insert(plan.end(), steps.begin(), steps.end());
    Decide();
  }

  void Press(KeyCode key) {
    WaitLine();
    script += "key " + std::string(KeyName(key)) + "\n";
    platform::Message message;
    message.virtualKey = VirtualKeyOf(key);
    message.type = platform::Message::Type::KeyDown;
    Post(message);
    message.type = platform::Message::Type::KeyUp;
    Post(message);
  }

  void BreakStill() {
    still = false;
    stillBroken.push_back(FramesStarted());
  }

  void Stop() {
    quitting = true;
    WaitLine();
    script += "quit\n";
    PostQuit();
  }

  void WaitLine() {
    const uint32_t frames = FramesStarted() - lastKeyFrame;
    if (frames > 0) script += "wait " + std::to_string(frames) + "\n";
    lastKeyFrame = FramesStarted();
  }

  const GameApp* app = nullptr;
  std::string script;
  std::vector<uint64_t> digests;
  std::deque<Step> plan;
  uint32_t decidedAt = ~0u;
  uint32_t lastKeyFrame = 0;
  uint32_t currentLevel = 0;
  int32_t lastBlocks = 0;
  uint32_t levelsPlayed = 0;
  uint32_t moves = 0;
  bool started = false;
  bool skipped = false;
  bool restarted = false;
  bool saved = false;
  bool resumed = false;
  bool finished = false;
  bool quitting = false;
  bool still = false;
  uint32_t stillWaits = 0;
  std::vector<uint32_t> stillBroken;
};

}  // namespace zintaro
