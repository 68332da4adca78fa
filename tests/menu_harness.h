// Runs the game application frame by frame on the headless machine, in a folder of its own that
// holds small stand-in pictures whose colours tell the pieces apart.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gfx/animation.h"
#include "gfx/font.h"
#include "gfx/image.h"
#include "gfx/sprite_sheet.h"
#include "gfx/surface.h"
#include "platform/headless/headless_platform.h"
#include "screens/game_app.h"
#include "screens/screen_factory.h"
#include "screens/screen_id.h"
#include "shell/key_code.h"
#include "store/highscore_table.h"
#include "test_files.h"

namespace zintaro::testing {

inline constexpr uint32_t kInterfaceImages = 27;
inline constexpr Colour kTextColour = 0xD67A;
inline constexpr Colour kHighlightColour = 0xF800;

// Interface image i is a 6 × 4 block of its own colour with its anchor at the top-left, so the
// colour at a mover's position names the sprite drawn there.
inline Colour SpriteColour(uint32_t index) { return static_cast<Colour>(0x0020 * (index + 1)); }

inline SpriteSheet MakeInterfaceSheet() {
  SpriteSheet sheet;
  for (uint32_t i = 0; i < kInterfaceImages; ++i) {
    sheet.AddImage(Image(6, 4, std::vector<Colour>(24, SpriteColour(i))));
  }
  return sheet;
}

// Narrow glyphs of differing patterns, so that a wrong or missing character changes the ink.
inline SpriteSheet MakeFontSheet() {
  SpriteSheet sheet;
  for (uint32_t i = 0; i < 94; ++i) {
    const auto width = static_cast<uint8_t>(2 + i % 2);
    Image glyph(width, 5);
    for (int32_t row = 0; row < 5; ++row) {
      for (int32_t column = 0; column < width; ++column) {
        const bool ink = row == 0 || (i * 7 + static_cast<uint32_t>(column * 3 + row * 5)) % 4 != 0;
        glyph.SetPixel(column, row, ink ? 0xFFFF : 0);
      }
    }
    sheet.AddImage(std::move(glyph));
  }
  return sheet;
}

// The application with the one thing only the frame loop does otherwise: clearing the redraw flag.
class TestApp : public GameApp {
 public:
  using GameApp::GameApp;
  void ClearRedraw() { flags = static_cast<uint8_t>(flags & ~kRedraw); }
};

class MenuHarness {
 public:
  MenuHarness() {
    std::filesystem::create_directories(folder.Path() / "Game_Sprite");
    std::filesystem::create_directories(folder.Path() / "Game_Animation");
    MakeInterfaceSheet().Save(Path("Game_Sprite/interface.spr"));
    MakeFontSheet().Save(Path("Game_Sprite/font.spr"));
    font.Load(Path("Game_Sprite/font.spr"));
  }
  MenuHarness(const MenuHarness&) = delete;
  MenuHarness& operator=(const MenuHarness&) = delete;

  std::string Path(std::string_view name) const { return folder.PathOf(name); }
  void WriteFile(std::string_view name, const std::vector<uint8_t>& bytes) const {
    folder.Write(name, bytes);
  }

  // Makes the application over the files written so far; its first frame brings up the intro.
  // The game's own files go to `dataFolder`, by default the folder of the resources.
  TestApp& Start(ScreenFactory makeScreen = CreateScreen, std::string dataFolder = {}) {
    machine = std::make_unique<platform::HeadlessPlatform>(Path("zintaro"), 1000, std::string(),
                                                           std::move(dataFolder));
    app = std::make_unique<TestApp>(*machine, std::move(makeScreen));
    return *app;
  }
  TestApp& App() { return *app; }
  platform::HeadlessPlatform& Machine() { return *machine; }
  const Surface& Buffer() const { return app->backBuffer; }

  // One frame; true when it asked to be presented.
  bool Frame() {
    app->Frame();
    const bool presented = app->RedrawPending();
    app->ClearRedraw();
    return presented;
  }
  // Frames until one is not presented; the number that were.
  int32_t FramesUntilIdle(int32_t limit = 200) {
    int32_t presented = 0;
    while (presented < limit && Frame()) ++presented;
    return presented;
  }
  void Key(KeyCode code) { app->KeyDown(code); }

  // Asks for a screen and runs the fade; the screen has been entered but has had no frame yet.
  template <typename ScreenType>
  ScreenType* Reach(ScreenId id) {
    if (app == nullptr) Start();
    app->SwitchScreen(id);
    return FinishSwitch<ScreenType>();
  }
  template <typename ScreenType>
  ScreenType* FinishSwitch() {
    for (int32_t i = 0; i < 16 && app->SwitchPending(); ++i) Frame();
    return dynamic_cast<ScreenType*>(app->CurrentScreen());
  }

  // Whether `text` stands at (x, y) in `colour`, and no other pixel of its box has that colour.
  bool TextAt(int32_t x, int32_t y, std::string_view text, Colour colour) const {
    Surface expected(Buffer().Width(), Buffer().Height());
    Font pen;
    pen.Load(Path("Game_Sprite/font.spr"));
    pen.SetColour(colour);
    pen.DrawText(x, y, text, expected);
    int32_t lines = 1;
    int32_t widest = 0;
    for (std::string_view rest = text;;) {
      const size_t end = rest.find('\n');
      widest = std::max(widest, pen.TextLineWidth(rest.substr(0, end)));
      if (end == std::string_view::npos || end + 1 == rest.size()) break;
      rest.remove_prefix(end + 1);
      ++lines;
    }
    const int32_t bottom = std::min(y + lines * pen.LineSpacing(), Buffer().Height());
    const int32_t right = std::min(x + widest, Buffer().Width());
    for (int32_t row = y; row < bottom; ++row) {
      for (int32_t column = x; column < right; ++column) {
        const bool want = expected.PixelAt(column, row) == colour;
        if ((Buffer().PixelAt(column, row) == colour) != want) return false;
      }
    }
    return true;
  }
  // Pixels of the back buffer in `colour`.
  int32_t CountColour(Colour colour) const {
    int32_t count = 0;
    for (int32_t row = 0; row < Buffer().Height(); ++row) {
      for (int32_t column = 0; column < Buffer().Width(); ++column) {
        if (Buffer().PixelAt(column, row) == colour) ++count;
      }
    }
    return count;
  }

  Font font;  // the stand-in font, for measuring

 private:
  // Declared first, so that it goes last, after the application that writes into it.
  TestFolder folder;
  std::unique_ptr<platform::HeadlessPlatform> machine;
  std::unique_ptr<TestApp> app;
};

inline std::string NameOf(const HighscoreName& name) {
  std::string_view text(name.data(), name.size());
  return std::string(text.substr(0, text.find('\0')));
}

}  // namespace zintaro::testing
