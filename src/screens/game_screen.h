// The screen the game is played on: the board, the score line, the levels and the pause menu.
//
// A removal runs frame by frame; the 33 levels stand over ten difficulties.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_clip.h"
#include "game/board.h"
#include "game/undo_history.h"
#include "screens/screen.h"
#include "screens/screen_id.h"
#include "shell/key_code.h"

namespace zintaro {

class GameScreen : public Screen {
 public:
  static constexpr uint8_t kNewGame = 0;
  static constexpr uint8_t kResume = 1;

  // The four items of the pause menu, top to bottom.
  static constexpr uint8_t kSaveAndQuit = 0;
  static constexpr uint8_t kQuitGame = 1;
  static constexpr uint8_t kRestartLevel = 2;
  static constexpr uint8_t kBackToGame = 3;

  // `mode` kResume goes on with the saved game; anything else starts a new one.
  GameScreen(GameApp& owner, uint8_t mode);

  void Enter() override;
  void Leave() override;
  void Frame() override;
  // At rest: no removal runs, "Level cleared" does not count down, the picture is up to date.
  bool Still() const override;
  void KeyDown(KeyCode code) override;
  // On the board the pointer moves the cursor to the block under it and a click takes that
  // block's group, as Action does; in the pause menu it selects and takes an item; after a lost
  // level or the end of the game a click counts as a key.
  void PenDown(int32_t x, int32_t y) override;
  void PenMove(int32_t x, int32_t y) override;
  // A controller's Start opens and closes the pause menu, as Back does.
  KeyCode ContextKey(uint32_t virtualKey) const override;
  // A game in play is saved as SAVE AND QUIT saves it, also in the middle of a removal; a save
  // that fails is reported as there.
  void Closing() override;
  // Out of sight the game in play is saved as Closing saves it, so that RESUME offers it should
  // the program end unseen; back in sight "save.dat" gets again what it held before, so that the
  // game played on leaves behind no save the player did not ask for.
  void Hiding() override;
  void Showing() override;

  // A fresh random board for the level at levelIndex, drawn at once.
  void NewLevel();
  // Banks the level score and moves on to the next level, the next difficulty or the end.
  void LevelComplete();
  // "save.dat" in the data folder; false, with the failure reported to the machine, when it
  // could not be written.
  bool SaveGame();
  // True when "save.dat" held a game that could be resumed; it is then drawn.
  bool LoadGame();

  // The score line as drawn: total, level score (or the previewed group's points), level number
  // and difficulty.
  std::string ScoreLine() const;
  // The points of the group under the cursor as the last frame previewed them; -1 for none.
  int64_t PreviewPoints() const { return previewPoints; }
  // Whether a removal of this game has been taken back: its score is never sent online.
  bool Assisted() const;

  const Board& GetBoard() const { return board; }
  uint8_t LevelIndex() const { return levelIndex; }
  uint8_t Difficulty() const { return difficulty; }
  int32_t TotalScore() const { return totalScore; }
  int8_t Phase() const { return phase; }
  uint8_t MenuSelection() const { return menuSelection; }
  bool Paused() const { return paused; }
  bool Stopped() const { return stopped; }
  bool Finished() const { return finished; }
  // The last "SAVE AND QUIT" failed and the open menu says so.
  bool SaveFailed() const { return saveFailed; }
  const UndoHistory& History() const { return undoHistory; }
  // Frames the "Level cleared" message still stands.
  int32_t ClearedFrames() const { return clearedFrames; }

 private:
  // Something the picture shows has changed: the next frame draws it and it is presented.
  void Changed();
  BoardLook Look() const;
  // The group under the cursor outlined, when the player asked for the preview; sets
  // previewPoints.
  void DrawPreview(Surface& picture);
  void DrawScoreLine(Surface& picture);
  // The score line up to the level score, and the level score's field (or the preview's).
  std::string ScoreLineStart() const;
  std::string LevelField() const;
  // The messages over a lost and a newly started level.
  void DrawLevelMessages(Surface& picture);
  // The board (left to the shrink's own drawing during a shrink, unless `wholeBoard`), the
  // preview, the score line and the level messages.
  void DrawPlay(Surface& picture, bool wholeBoard);
  void DrawMenu();
  // The pause-menu item under (x, y), or -1.
  int32_t MenuItemAt(int32_t x, int32_t y) const;
  // Puts the cursor on the block under (x, y); false when there is none.
  bool PointCursor(int32_t x, int32_t y);
  void CloseMenu();
  // The Action key in play: a removal begins, remembered for Undo when that aid is on.
  void SelectGroup();
  void TakeBack();
  void RunRemoval();
  void CheckLevel();
  void MenuAction();
  // Puts the total into the highscore table and leaves for the screen that follows from it.
  void EnterScore();
  void SwitchTo(ScreenId id);
  void PlayClip(const std::unique_ptr<SoundClip>& clip);

  Board board;
  uint8_t levelIndex = 1;
  uint8_t difficulty = 1;
  uint8_t reserved = 0;
  int32_t totalScore = 0;
  uint8_t menuSelection = 0;
  bool paused = false;
  int8_t phase = 0;
  bool finished = false;
  bool stopped = false;
  bool saveFailed = false;
  std::unique_ptr<SoundClip> slideClip;
  std::unique_ptr<SoundClip> selectClip;
  uint8_t mode;
  // The back buffer holds something other than the board: it has to be drawn under the first
  // frame of a shrink, which only paints the shrinking blocks.
  bool boardHidden = true;
  // The back buffer shows an older state of the board, the score line or the menu than the
  // screen holds.
  bool pictureStale = true;
  // A switch to another screen has been asked for; keys during the fade change nothing more.
  bool leaving = false;
  UndoHistory undoHistory;
  int64_t previewPoints = -1;
  int32_t clearedFrames = 0;
  // Hiding saved the game over these bytes of "save.dat" (none when it had no file).
  bool savedOutOfSight = false;
  std::vector<uint8_t> saveBeforeHiding;
};

}  // namespace zintaro
