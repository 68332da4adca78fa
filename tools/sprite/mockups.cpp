// Screen mock-ups: every piece at the place where its screen brings it to rest.
#include "mockups.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "gfx/animation.h"
#include "gfx/font.h"
#include "gfx/sprite_sheet.h"
#include "gfx/surface.h"
#include "platform/headless/capture_files.h"
#include "screens/help_screen.h"

namespace zintaro::tools {

namespace {

// Draws still pictures of the menu screens and of the intro from the loaded content and saves them
// as PNG files. WriteMockups loads the sprites, the font and the animation first, then has one
// function per screen compose a 176 × 220 surface, and at the end enlarges and writes each one.
// The screens share a Kit of images and font, and build on the same title bar and panel frame.
// Pieces drawn later cover earlier ones, so the order of the calls matters.
constexpr int32_t kWidth = 176;
constexpr int32_t kHeight = 220;
constexpr int32_t kCentre = kWidth / 2;
constexpr Colour kMenuText = 0xD67A;
constexpr Colour kSelected = 0xF800;

struct Kit {
  SpriteSheet interface;
  Font font;
};

// An index the sheet has no image for draws nothing, so a missing piece leaves a gap in the
// picture instead of stopping the tool.
void Put(Surface& s, const Kit& kit, uint32_t index, int32_t x, int32_t y) {
  if (const Image* image = kit.interface.Get(index)) image->DrawOpaqueClipped(s, x, y);
}

void PutKeyed(Surface& s, const Kit& kit, uint32_t index, int32_t x, int32_t y) {
  if (const Image* image = kit.interface.Get(index)) image->DrawKeyed(s, x, y);
}

void TitleBar(Surface& s, const Kit& kit, uint32_t title) {
  Put(s, kit, title, kCentre, 19);
  Put(s, kit, 5, kCentre - 79, 19);
  Put(s, kit, 6, kCentre + 79, 19);
}

// The panel frame with its ten bands, or with the panel of top, middle and bottom pieces.
void PanelFrame(Surface& s, const Kit& kit, uint32_t title, bool bands, bool rightPlate) {
  TitleBar(s, kit, title);
  Put(s, kit, 16, kCentre - 62, 42);
  Put(s, kit, 16, kCentre + 60, 42);
  if (bands) {
    // The bands sit at y 52, 68 and so on to 196. The other form covers the same ten rows: image
    // 19 at 52, eight times image 20 from 68 to 180, and image 21 at 196.
    for (int32_t j = 0; j < 10; ++j) Put(s, kit, 18, kCentre, 52 + 16 * j);
  } else {
    Put(s, kit, 19, kCentre, 52);
    for (int32_t y = 68; y <= 180; y += 16) Put(s, kit, 20, kCentre, y);
    Put(s, kit, 21, kCentre, 196);
  }
  Put(s, kit, 17, kCentre - 46, 212);
  if (rightPlate) Put(s, kit, 17, kCentre + 46, 212);
}

// The colour is a setting of the shared font, which is why the kit is not const here. Setting it
// before each text keeps one call's colour from leaking into the next.
void Text(Surface& s, Kit& kit, int32_t x, int32_t y, std::string_view text, Colour colour) {
  kit.font.SetColour(colour);
  kit.font.DrawText(x, y, text, s);
}

Surface MainMenu(const Kit& kit, int32_t selection) {
  Surface s(kWidth, kHeight);
  TitleBar(s, kit, 0);
  Put(s, kit, 7, kCentre - 63, 46);
  Put(s, kit, 7, kCentre + 63, 46);
  for (int32_t k = 0; k < 5; ++k) {
    // The five rows lie at y 67, 96, 125, 154 and 183, with images 10 to 14 in the middle, one
    // pixel lower than the side pieces.
    const int32_t y = 67 + 29 * k;
    Put(s, kit, 8, kCentre - 63, y);
    Put(s, kit, 10 + static_cast<uint32_t>(k), kCentre, y + 1);
    Put(s, kit, 9, kCentre + 63, y);
  }
  // The same formula as the rows, so selection 3 lands on y 154. The selection is not checked and
  // should be 0 to 4. Drawn last, the two markers lie over the row's pieces.
  const int32_t y = 67 + 29 * selection;
  PutKeyed(s, kit, 15, kCentre - 60, y);
  PutKeyed(s, kit, 15, kCentre + 60, y);
  return s;
}

Surface Options(Kit& kit) {
  Surface s(kWidth, kHeight);
  PanelFrame(s, kit, 1, true, true);
  Text(s, kit, 16, 64, "Sound", kSelected);
  Text(s, kit, kWidth - 55, 64, "On", kSelected);
  Text(s, kit, 16, 80, "Starting Difficulty", kMenuText);
  Text(s, kit, kWidth - 55, 80, "7", kMenuText);
  Text(s, kit, 16, 96, "Reset Highscores", kMenuText);
  Text(s, kit, 34, 208, "DONE", kMenuText);
  Text(s, kit, 120, 208, "CHANGE", kMenuText);
  return s;
}

Surface Highscores(Kit& kit) {
  Surface s(kWidth, kHeight);
  PanelFrame(s, kit, 2, true, true);
  const char* names[10] = {"MWMWMWMWMWMWMWM", "ZINTARO",         "AAAAAAAAAAAAAAA",
                           "QUICK FOX",       "JOHN 99",         "AAAAAAAAAAAAAAA",
                           "AAAAAAAAAAAAAAA", "AAAAAAAAAAAAAAA", "AAAAAAAAAAAAAAA",
                           "AAAAAAAAAAAAAAA"};
  const char* scores[10] = {"0000012345", "0000009876", "0000000000", "0000000000", "0000000000",
                            "0000000000", "0000000000", "0000000000", "0000000000", "0000000000"};
  for (int32_t i = 0; i < 10; ++i) {
    // The step of 16 matches the panel's bands, so each entry keeps its place on its own band.
    // Entry 3 stands for a name being typed: red, with a trailing underscore.
    const int32_t y = 48 + 16 * i;
    Text(s, kit, kCentre - 70, y, i == 3 ? std::string(names[i]) + "_" : names[i],
         i == 3 ? kSelected : kMenuText);
    Text(s, kit, kCentre + 30, y, scores[i], kMenuText);
  }
  Text(s, kit, 34, 208, "DONE", kMenuText);
  Text(s, kit, 120, 208, "SUBMIT", kMenuText);
  return s;
}

Surface Help(Kit& kit) {
  Surface s(kWidth, kHeight);
  PanelFrame(s, kit, 3, false, false);
  Text(s, kit, 34, 208, "DONE", 0xD67A);
  // As the game shows it at first: without the Undo aid.
  Text(s, kit, 14, 60, HelpScreen::Text(false), kMenuText);
  return s;
}

// The status picks the message and must be 0 to 4, as nothing checks it. Only 1 and 2 count as
// busy; they show "STOP" and use busyFrame, which the other states ignore.
Surface Online(Kit& kit, int32_t status, uint32_t busyFrame) {
  Surface s(kWidth, kHeight);
  PanelFrame(s, kit, 4, false, true);
  for (int32_t row = 0; row < 3; ++row) {
    PutKeyed(s, kit, 22 + static_cast<uint32_t>(row), kCentre - 45, 60 + 30 * row);
    PutKeyed(s, kit, 25, kCentre - 55, 68 + 30 * row);
  }
  const char* messages[5] = {"Select connect to submit your\nhighest score", "Dialing Connection.",
                             "Exchanging data.", "Complete.",
                             "An error occurred. Please try later."};
  Text(s, kit, kCentre - 60, 170, messages[status], kMenuText);
  Text(s, kit, 34, 208, "DONE", kMenuText);
  Text(s, kit, 115, 208, status == 1 || status == 2 ? "STOP" : "CONNECT", kMenuText);
  if (status == 3) PutKeyed(s, kit, 26, kCentre - 55, 128);
  // Image 25 stands at y 68, 98 and 128 in the three rows; status 1 draws the busy frame over the
  // first, status 2 over the second, and status 3 puts image 26 over the third.
  if (status == 1 || status == 2) PutKeyed(s, kit, busyFrame, kCentre - 55, status == 1 ? 68 : 98);
  return s;
}

// The intro after a given number of frames, played as the intro screen plays it.
Surface Intro(const SpriteSheet& sheet, Animation& animation, int32_t frames) {
  Surface s(kWidth, kHeight);
  AnimSequence* sequence = animation.GetSequence(0);
  if (sequence == nullptr) return s;
  // All intro shots share one animation, so each must start again from its first command.
  sequence->Rewind();
  // The surface is not cleared between frames, so what earlier commands drew stays until something
  // covers it. If the sequence ends early, the picture keeps its last state.
  for (int32_t i = 0; i < frames; ++i) {
    const AnimCommand* command = sequence->CurrentCommand();
    if (command != nullptr && command->type == AnimCommand::ShowFrame)
      if (const Image* image = sheet.Get(static_cast<uint32_t>(command->param)))
        image->DrawOpaqueClipped(s, kCentre + command->x, kCentre + command->y);
    if (sequence->Step() == AnimSequence::kEnded) break;
  }
  return s;
}

// Each source pixel becomes a scale × scale square, as the integer division maps x 0 and 1 to
// source 0 at scale 2. The scale must be at least 1.
Surface Scaled(const Surface& s, int32_t scale) {
  Surface big(s.Width() * scale, s.Height() * scale);
  for (int32_t y = 0; y < big.Height(); ++y)
    for (int32_t x = 0; x < big.Width(); ++x) big.SetPixel(x, y, s.PixelAt(x / scale, y / scale));
  return big;
}

}  // namespace

bool WriteMockups(const std::string& gameDir, const std::string& outDir, int32_t scale) {
  Kit kit;
  SpriteSheet intro;
  Animation introAnimation;
  if (!kit.interface.Load(gameDir + "/Game_Sprite/interface.spr") ||
      !kit.font.Load(gameDir + "/Game_Sprite/font.spr") ||
      !intro.Load(gameDir + "/Game_Sprite/intro.spr") ||
      !introAnimation.Load(gameDir + "/Game_Animation/intro.ani")) {
    std::fprintf(stderr, "cannot load the content under %s\n", gameDir.c_str());
    return false;
  }
  // A null name marks an intro shot; these are numbered while writing, so the 8-frame shot becomes
  // intro_0 and the 260-frame one intro_6.
  struct Shot {
    const char* name;
    Surface surface;
  };
  std::vector<Shot> shots;
  shots.push_back({"main_menu", MainMenu(kit, 0)});
  shots.push_back({"main_menu_3", MainMenu(kit, 3)});
  shots.push_back({"options", Options(kit)});
  shots.push_back({"highscores", Highscores(kit)});
  shots.push_back({"help", Help(kit)});
  shots.push_back({"online", Online(kit, 0, 27)});
  shots.push_back({"online_busy", Online(kit, 2, 28)});
  shots.push_back({"online_done", Online(kit, 3, 27)});
  shots.push_back({"online_error", Online(kit, 4, 27)});
  for (int32_t frames : {8, 40, 100, 112, 125, 150, 260})
    shots.push_back({nullptr, Intro(intro, introAnimation, frames)});
  int32_t introShot = 0;
  for (Shot& shot : shots) {
    std::string name = shot.name != nullptr ? shot.name : "intro_" + std::to_string(introShot++);
    const std::string path = outDir + "/" + name + ".png";
    // Enlarging inside the loop keeps just one scaled picture in memory at a time. Pictures
    // written before a failure stay on disk.
    const Surface picture = Scaled(shot.surface, scale);
    if (!platform::WritePng(path, picture.Pixels(), picture.Width(), picture.Height())) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace zintaro::tools
