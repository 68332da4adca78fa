// The resource files the game reads, checked once at start so that a missing one is named.
#include "screens/game_resources.h"

#include <filesystem>
#include <system_error>

#include "audio/sound_clip.h"
#include "gfx/animation.h"
#include "gfx/sprite_sheet.h"
#include "screens/panel_frame.h"

namespace zintaro {
namespace {

constexpr const char* kSheets[] = {"Game_Sprite\\font.spr", kInterfaceSheetPath,
                                   "Game_Sprite\\intro.spr"};
constexpr const char* kAnimations[] = {"Game_Animation\\intro.ani",
                                       "Game_Animation\\interface.ani"};
constexpr const char* kSounds[] = {"Game_Sound\\slide.wav", "Game_Sound\\select.wav"};

std::string Problem(const std::string& path) {
  std::error_code error;
  return path + (std::filesystem::is_regular_file(path, error) ? " is damaged" : " is missing");
}

}  // namespace

std::string CheckResources(const Application& app) {
  for (const char* name : kSheets) {
    const std::string path = app.BuildPath(name);
    SpriteSheet sheet;
    if (!sheet.Load(path) || sheet.ImageCount() == 0) return Problem(path);
    // Every sheet comes with its masks, which the loader does without when they are not there.
    if (sheet.MaskCount() == 0) return Problem(SpriteSheet::MaskPath(path));
  }
  for (const char* name : kAnimations) {
    const std::string path = app.BuildPath(name);
    Animation animation;
    if (!animation.Load(path) || animation.GetSequence(0) == nullptr) return Problem(path);
  }
  for (const char* name : kSounds) {
    const std::string path = app.BuildPath(name);
    SoundClip clip;
    if (!clip.Load(path)) return Problem(path);
  }
  return {};
}

}  // namespace zintaro
