// Tests of the desktop's pointer and controllers on SDL's dummy video driver: a pointer lands on
// the picture's pixel at every scale and in full screen, and a virtual controller's buttons and
// stick give the keys of the key map, held arrows repeating.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/desktop/desktop_platform.h"
#include "shell/key_table.h"
#include "test_files.h"

namespace zintaro {
namespace {

using platform::DesktopPlatform;
using platform::Message;

constexpr int32_t kWidth = 176;
constexpr int32_t kHeight = 220;

// Every message waiting now.
std::vector<Message> Drain(DesktopPlatform& machine) {
  std::vector<Message> messages;
  Message message;
  while (machine.PeekMessage(message)) messages.push_back(message);
  return messages;
}

void PushMotion(int x, int y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = x;
  event.motion.y = y;
  SDL_PushEvent(&event);
}

void PushButton(uint8_t button, bool down, int x, int y) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = button;
  event.button.x = x;
  event.button.y = y;
  SDL_PushEvent(&event);
}


class DesktopInput : public testing::Test {
 protected:
  DesktopInput() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The dummy's window never has the focus, without which SDL drops a controller's input.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
  }

  // A window at `scale` (0: what fits), its display open.
  std::unique_ptr<DesktopPlatform> Open(int32_t scale) {
    auto machine = std::make_unique<DesktopPlatform>(folder.PathOf("zintaro"), folder.Path().string(),
                                                     scale, "", nullptr,
                                                     folder.PathOf("window"));
    EXPECT_TRUE(machine->CreateMainWindow(kWidth, kHeight)) << machine->Error();
    EXPECT_TRUE(machine->OpenDisplay()) << machine->Error();
    return machine;
  }

  const TestFolder folder;
};

struct Expected {
  int windowX, windowY;
  bool inside;
  uint16_t x, y;
};

// The window's pixels map to the picture's through its whole scale and its centred place.
void ExpectPointer(DesktopPlatform& machine, int scale, int left, int top) {
  const std::vector<Expected> cases = {
      {left, top, true, 0, 0},
      {left + scale * 175 + scale - 1, top + scale * 219 + scale - 1, true, 175, 219},
      {left + scale * 88, top + scale * 100 + scale / 2, true, 88, 100},
      {left - 1, top, false, 0, 0},
      {left, top - 1, false, 0, 0},
      {left + scale * 176, top, false, 0, 0},
  };
  for (const Expected& c : cases) {
    PushMotion(c.windowX, c.windowY);
    const std::vector<Message> messages = Drain(machine);
    if (!c.inside) {
      EXPECT_TRUE(messages.empty()) << scale << ": " << c.windowX << "," << c.windowY;
      continue;
    }
    ASSERT_EQ(messages.size(), 1u) << scale << ": " << c.windowX << "," << c.windowY;
    EXPECT_EQ(messages[0].type, Message::Type::PenMove);
    EXPECT_EQ(messages[0].x, c.x) << scale;
    EXPECT_EQ(messages[0].y, c.y) << scale;
  }
}

TEST_F(DesktopInput, ThePointerLandsOnThePicturesPixelAtEveryScale) {
  for (int scale = 1; scale <= 3; ++scale) {
    auto machine = Open(scale);
    ASSERT_EQ(machine->Scale(), scale);
    Drain(*machine);
    ExpectPointer(*machine, scale, 0, 0);
  }
}

TEST_F(DesktopInput, InFullScreenThePictureStandsCentredAndThePointerFollows) {
  auto machine = Open(1);
  SDL_Window* window = SDL_GetWindowFromID(1);
  ASSERT_NE(window, nullptr);
  int oldX = 0, oldY = 0;
  SDL_GetWindowPosition(window, &oldX, &oldY);
  PushMotion(10, 10);
  ASSERT_EQ(Drain(*machine).size(), 1u);
  ASSERT_EQ(SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP), 0);
  Drain(*machine);
  int newX = 0, newY = 0;
  SDL_GetWindowPosition(window, &newX, &newY);
  ASSERT_NE(newX, oldX);
  // The window moved under the pointer, which stayed where it was: that is no motion.
  PushMotion(oldX + 10 - newX, oldY + 10 - newY);
  EXPECT_TRUE(Drain(*machine).empty());
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  const int scale = std::min(w / kWidth, h / kHeight);
  ASSERT_GE(scale, 2) << w << "x" << h;
  ExpectPointer(*machine, scale, (w - kWidth * scale) / 2, (h - kHeight * scale) / 2);
}

TEST_F(DesktopInput, AWindowShrunkBelowThePictureGrowsBackToIt) {
  auto machine = Open(2);
  SDL_Window* window = SDL_GetWindowFromID(1);
  ASSERT_NE(window, nullptr);
  Drain(*machine);
  // As a window manager that ignores the minimum size would report it.
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = SDL_GetWindowID(window);
  event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  event.window.data1 = 100;
  event.window.data2 = 300;
  SDL_PushEvent(&event);
  Drain(*machine);
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, 300);
}

TEST_F(DesktopInput, TheLeftButtonIsThePenAndTheRightOneBack) {
  auto machine = Open(2);
  Drain(*machine);
  PushButton(SDL_BUTTON_LEFT, true, 21, 41);
  PushButton(SDL_BUTTON_LEFT, false, 21, 41);
  PushButton(SDL_BUTTON_RIGHT, true, 0, 0);
  PushButton(SDL_BUTTON_RIGHT, false, 0, 0);
  PushButton(SDL_BUTTON_MIDDLE, true, 0, 0);
  const std::vector<Message> messages = Drain(*machine);
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0].type, Message::Type::PenDown);
  EXPECT_EQ(messages[0].x, 10);
  EXPECT_EQ(messages[0].y, 20);
  EXPECT_EQ(messages[1].type, Message::Type::PenUp);
  EXPECT_EQ(messages[2].type, Message::Type::KeyDown);
  EXPECT_EQ(TranslateKey(messages[2].virtualKey), KeyCode::Back);
  EXPECT_EQ(messages[3].type, Message::Type::KeyUp);
}

TEST_F(DesktopInput, TheScaleAndFullScreenAreKeptForTheNextRun) {
  {
    auto machine = Open(2);
    machine->DestroyMainWindow();
  }
  EXPECT_EQ(Open(0)->Scale(), 2);
  // More than fits the dummy's 1024 x 768 screen is cut down to what does.
  testing::internal::CaptureStderr();
  auto big = Open(16);
  EXPECT_EQ(big->Scale(), 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zintaro: a window at scale 16 does not fit the screen; it opens at 3\n");
}

// The keys a controller gave, as key codes of KeyDown (positive) and KeyUp (negative).
std::vector<int> Keys(const std::vector<Message>& messages) {
  std::vector<int> keys;
  for (const Message& message : messages) {
    if (message.type != Message::Type::KeyDown && message.type != Message::Type::KeyUp) continue;
    const int code = message.virtualKey == kStartVirtualKey
                         ? 100
                         : static_cast<int>(TranslateKey(message.virtualKey));
    keys.push_back(message.type == Message::Type::KeyDown ? code : -code);
  }
  return keys;
}

TEST_F(DesktopInput, AControllerPlaysThroughTheKeyMapAndHeldArrowsRepeat) {
  auto machine = Open(1);
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                              SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* joystick = SDL_JoystickOpen(index);
  ASSERT_NE(joystick, nullptr);
  ASSERT_TRUE(SDL_IsGameController(index)) << "no mapping for the virtual controller";
  Drain(*machine);

  const auto press = [&](SDL_GameControllerButton button) {
    SDL_JoystickSetVirtualButton(joystick, button, 1);
    SDL_JoystickUpdate();
    SDL_JoystickSetVirtualButton(joystick, button, 0);
    SDL_JoystickUpdate();
  };
  const auto K = [](KeyCode code) { return static_cast<int>(code); };
  press(SDL_CONTROLLER_BUTTON_A);
  press(SDL_CONTROLLER_BUTTON_B);
  press(SDL_CONTROLLER_BUTTON_X);
  press(SDL_CONTROLLER_BUTTON_Y);
  press(SDL_CONTROLLER_BUTTON_START);
  press(SDL_CONTROLLER_BUTTON_BACK);
  press(SDL_CONTROLLER_BUTTON_DPAD_UP);
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);  // not used
  EXPECT_EQ(Keys(Drain(*machine)),
            (std::vector<int>{K(KeyCode::Action), -K(KeyCode::Action), K(KeyCode::Back),
                              -K(KeyCode::Back), K(KeyCode::RightMenu), -K(KeyCode::RightMenu),
                              K(KeyCode::LeftMenu), -K(KeyCode::LeftMenu), 100, -100,
                              K(KeyCode::Undo), -K(KeyCode::Undo),
                              K(KeyCode::Up), -K(KeyCode::Up), K(KeyCode::Down), -K(KeyCode::Down),
                              K(KeyCode::Left), -K(KeyCode::Left), K(KeyCode::Right),
                              -K(KeyCode::Right)}));

  // The stick, pushed past half way, is an arrow until it comes back below a quarter.
  const auto stick = [&](SDL_GameControllerAxis axis, int16_t value) {
    SDL_JoystickSetVirtualAxis(joystick, axis, value);
    SDL_JoystickUpdate();
  };
  stick(SDL_CONTROLLER_AXIS_LEFTX, 30000);
  stick(SDL_CONTROLLER_AXIS_LEFTX, 12000);
  stick(SDL_CONTROLLER_AXIS_LEFTX, 2000);
  stick(SDL_CONTROLLER_AXIS_LEFTY, -30000);
  EXPECT_EQ(Keys(Drain(*machine)),
            (std::vector<int>{K(KeyCode::Right), -K(KeyCode::Right), K(KeyCode::Up)}));

  // Held, the arrow repeats; bounded generously, since only the repeat itself is in question.
  std::vector<int> repeated;
  for (int i = 0; i < 300 && repeated.size() < 2; ++i) {
    machine->WaitMessage(10);
    for (int key : Keys(Drain(*machine))) repeated.push_back(key);
  }
  EXPECT_EQ(repeated, (std::vector<int>{K(KeyCode::Up), K(KeyCode::Up)}));
  stick(SDL_CONTROLLER_AXIS_LEFTY, 0);
  EXPECT_EQ(Keys(Drain(*machine)), (std::vector<int>{-K(KeyCode::Up)}));

  SDL_JoystickClose(joystick);
  SDL_JoystickDetachVirtual(index);
  Drain(*machine);
}

}  // namespace
}  // namespace zintaro
