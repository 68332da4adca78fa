// The game application: the current screen, its frames and keys, and the fade between screens.
#include "screens/game_app.h"

#include <utility>

#include "screens/panel_frame.h"
#include "store/file_replace.h"

namespace zintaro {
namespace {

// What each fading frame takes off every channel.
constexpr uint32_t kFadeStep = 40;

}  // namespace

GameApp::GameApp(platform::Platform& platform, ScreenFactory makeScreen)
    : Application(platform, kWidth, kHeight), factory(std::move(makeScreen)) {
  // A run killed while it wrote one of its files left the temporary copy beside it.
  for (const char* stored : {"settings.dat", PlayerAids::kFileName, "highscores.dat", "save.dat"})
    RemoveStaleTemporary(DataPath(stored));
  font.Load(BuildPath("Game_Sprite\\font.spr"));
  interfaceSheet.Load(BuildPath(kInterfaceSheetPath));
  settings.Load(DataPath("settings.dat"));
  aids.Load(DataPath(PlayerAids::kFileName));
  highscores.Load(DataPath("highscores.dat"));
  SwitchScreen(ScreenId::Intro);
}

GameApp::~GameApp() {
  // The program is ending: the screen goes without its Leave, before the font it may use, and no
  // voice keeps pointing at the clips it frees.
  sound.StopAll();
  currentScreen.reset();
}

void GameApp::SwitchScreen(ScreenId id) {
  // Voices hold the leaving screen's clips, which it frees in Leave.
  sound.StopAll();
  pendingScreen = id;
  flags |= kSwitchPending;
}

bool GameApp::SaveSettings() {
  // The player's aids are options as much as the settings are.
  const std::string path = DataPath("settings.dat");
  const std::string aidsPath = DataPath(PlayerAids::kFileName);
  const bool saved = settings.Save(path);
  const bool aidsSaved = aids.Save(aidsPath);
  if (!saved || !aidsSaved) ReportSaveFailure("the options", saved ? aidsPath : path);
  return saved && aidsSaved;
}

bool GameApp::SaveHighscores() {
  const std::string path = DataPath("highscores.dat");
  if (highscores.Save(path)) return true;
  ReportSaveFailure("the highscores", path);
  return false;
}

void GameApp::ReportSaveFailure(std::string_view what, const std::string& path) {
  std::string line = "zintaro: could not save ";
  line += what;
  line += " to ";
  line += path.empty() ? "a data folder: there is none" : path;
  Machine().ReportProblem(line);
}

void GameApp::Frame() {
  if (!SwitchPending()) {
    if (currentScreen) currentScreen->Frame();
    return;
  }
  // Seven steps of 40 take the brightest channel (252) to black; the frame that finds the buffer
  // black already makes the switch and shows nothing itself.
  if (!backBuffer.Darken(kFadeStep, true, true, true)) {
    SetRedraw();
    return;
  }
  flags = static_cast<uint8_t>(flags & ~kSwitchPending);
  if (currentScreen) {
    currentScreen->Leave();
    currentScreen.reset();
  }
  currentScreen = factory(*this, pendingScreen);
  if (currentScreen) currentScreen->Enter();
}

void GameApp::KeyUp(KeyCode code) {
  if (currentScreen && Heard(code)) currentScreen->KeyUp(code);
}

void GameApp::KeyDown(KeyCode code) {
  if (currentScreen && Heard(code)) currentScreen->KeyDown(code);
}

bool GameApp::Heard(KeyCode code) const {
  // Without the aid the Undo key is no key at all, as it was before there was one: not even the
  // "any key" of a lost level or of the intro.
  return code != KeyCode::Undo || aids.undo;
}

}  // namespace zintaro

namespace zintaro {

void GameApp::PenDown(uint16_t x, uint16_t y) {
  if (currentScreen) currentScreen->PenDown(x, y);
}

void GameApp::PenUp(uint16_t x, uint16_t y) {
  if (currentScreen) currentScreen->PenUp(x, y);
}

void GameApp::PenMove(uint16_t x, uint16_t y) {
  if (currentScreen) currentScreen->PenMove(x, y);
}

bool GameApp::Typed(char character) {
  return currentScreen != nullptr && currentScreen->Typed(character);
}

KeyCode GameApp::ContextKey(uint32_t virtualKey) {
  return currentScreen ? currentScreen->ContextKey(virtualKey) : KeyCode::Back;
}

bool GameApp::Still() const {
  // A sound is mixed only after presented frames, so the loop keeps its pace while one plays.
  return !SwitchPending() && !RedrawPending() && currentScreen != nullptr &&
         currentScreen->Still() && !sound.Playing();
}

void GameApp::Close() {
  if (currentScreen) currentScreen->Closing();
  Quit();
}

void GameApp::Hidden() {
  if (currentScreen) currentScreen->Hiding();
}

void GameApp::Shown() {
  if (currentScreen) currentScreen->Showing();
}

}  // namespace zintaro
