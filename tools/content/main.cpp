// zintaro-content: builds the game's pictures, animations and sounds from the sources in assets/.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "anim_script.h"
#include "art_sources.h"
#include "block_picture.h"
#include "font_sheet.h"
#include "glyph_pictures.h"
#include "gfx/animation.h"
#include "gfx/font.h"
#include "gfx/mask.h"
#include "gfx/sprite_sheet.h"
#include "icon_art.h"
#include "interface_art.h"
#include "intro_art.h"
#include "lettering.h"
#include "platform/headless/capture_files.h"
#include "sound_synth.h"
#include "source_text.h"

namespace zintaro::content {

namespace {

// Turns the text sources under one folder into sheets, animations, sounds and icons under another.
// Run reads and parses every source before it makes a folder or writes a file, so a bad source
// leaves the output as it was. Each step returns false on failure with the reason in the shared
// error string, which main prints after Run gives up.
class Builder {
 public:
  // The paths are not checked here; a wrong assets folder shows up as the first failed Read.
  Builder(std::filesystem::path sourceDir, std::filesystem::path outDir)
      : assets(std::move(sourceDir)), out(std::move(outDir)) {}

  bool Run() {
    std::vector<GlyphPicture> fontGlyphs, boldGlyphs;
    BlockPicture logo, pile, icon;
    std::string text;
    // The || keeps the parser from running on a failed read. The same text buffer is overwritten
    // for each source, so parsed results must not point into it.
    if (!Read("font.txt", text) ||
        !ParseGlyphPictures("font.txt", text, kFontRows, fontGlyphs, error))
      return false;
    if (!Read("letters.txt", text) ||
        !ParseGlyphPictures("letters.txt", text, kBoldRows, boldGlyphs, error))
      return false;
    if (!Read("logo.txt", text) || !logo.Parse("logo.txt", text, error)) return false;
    if (!Read("intro_pile.txt", text) || !pile.Parse("intro_pile.txt", text, error)) return false;
    if (!Read("icon.txt", text) || !icon.Parse("icon.txt", text, error)) return false;

    Font font;
    // The font has to be built before the art sources are put together, because they include it.
    if (!BuildFont(fontGlyphs, font, error)) return false;
    const ArtSources sources{font, boldGlyphs, logo, pile};

    SpriteSheet interfaceSheet, introSheet;
    ImageNames interfaceNames, introNames;
    // The builders fill the name tables that the animation scripts are parsed against below, so
    // the pictures must come before the scripts.
    BuildInterface(sources, interfaceSheet, interfaceNames);
    BuildIntro(sources, introSheet, introNames);

    Animation interfaceAnimation, introAnimation;
    if (!Read("interface.anim.txt", text) ||
        !ParseAnimScript("interface.anim.txt", text, interfaceNames, interfaceAnimation, error))
      return false;
    if (!Read("intro.anim.txt", text) ||
        !ParseAnimScript("intro.anim.txt", text, introNames, introAnimation, error))
      return false;

    std::vector<SoundSpec> sounds;
    if (!Read("sounds.txt", text) || !ParseSounds("sounds.txt", text, sounds, error)) return false;

    for (const char* folder : {"Game_Sprite", "Game_Animation", "Game_Sound"}) {
      std::error_code failure;
      // Makes missing parents too, and a folder that already exists is no error, so the tool can
      // run again over old output.
      std::filesystem::create_directories(out / folder, failure);
      if (failure) return Fail("cannot make " + (out / folder).string());
    }
    // The && chain stops at the first failure, so error keeps that failure's message; files
    // written before it stay on disk.
    return SaveSheet(font, "Game_Sprite/font.spr") &&
           SaveSheet(interfaceSheet, "Game_Sprite/interface.spr") &&
           SaveSheet(introSheet, "Game_Sprite/intro.spr") &&
           SaveAnimation(interfaceAnimation, "Game_Animation/interface.ani") &&
           SaveAnimation(introAnimation, "Game_Animation/intro.ani") && SaveSounds(sounds) &&
           SaveIcons(icon);
  }

  const std::string& Error() const { return error; }

 private:
  // The result is false every time, so a caller can record the message and leave in one return
  // statement.
  bool Fail(std::string what) {
    error = std::move(what);
    return false;
  }

  bool Read(const char* name, std::string& text) {
    if (ReadTextFile((assets / name).string(), text)) return true;
    return Fail("cannot read " + (assets / name).string());
  }

  bool SaveSheet(SpriteSheet& sheet, const char* name) {
    // Masks are made here, once a sheet has all its images, so the font, interface and intro
    // sheets all get them before being written.
    sheet.MakeMasks();
    if (sheet.Save((out / name).string())) return true;
    return Fail("cannot write " + (out / name).string());
  }

  bool SaveAnimation(const Animation& animation, const char* name) {
    if (animation.Save((out / name).string())) return true;
    return Fail("cannot write " + (out / name).string());
  }

  bool SaveSounds(const std::vector<SoundSpec>& sounds) {
    for (const SoundSpec& sound : sounds) {
      // The sound's name is the file name, so two sounds with the same name would share one path.
      const std::filesystem::path path = out / "Game_Sound" / (sound.name + ".wav");
      if (!platform::WriteWav(path.string(), Synthesize(sound)))
        return Fail("cannot write " + path.string());
    }
    return true;
  }

  // icons/SIZExSIZE/zintaro.png, as a desktop's icon theme arranges them.
  bool SaveIcons(const BlockPicture& picture) {
    for (const int32_t size : kIconSizes) {
      const std::string side = std::to_string(size);
      const std::filesystem::path folder = out / "icons" / (side + "x" + side);
      std::error_code failure;
      std::filesystem::create_directories(folder, failure);
      const Surface icon = DrawIcon(picture, size);
      const std::filesystem::path path = folder / "zintaro.png";
      // A folder that could not be made is reported here with the picture's path, and the || then
      // skips the write.
      if (failure || !platform::WritePng(path.string(), icon.Pixels(), size, size))
        return Fail("cannot write " + path.string());
    }
    return true;
  }

  std::filesystem::path assets;
  std::filesystem::path out;
  // Handed to the parsers and BuildFont as well as set by Fail; read it only after Run has
  // returned false.
  std::string error;
};

}  // namespace

}  // namespace zintaro::content

int main(int argc, char** argv) {
  // The program's own name counts as an argument, hence 3 for two folders. Exit code 2 means wrong
  // usage and 1 a failed build.
  if (argc != 3) {
    std::fprintf(stderr, "usage: zintaro-content ASSETS_DIR OUT_DIR\n");
    return 2;
  }
  zintaro::content::Builder builder(argv[1], argv[2]);
  if (!builder.Run()) {
    std::fprintf(stderr, "zintaro-content: %s\n", builder.Error().c_str());
    return 1;
  }
  return 0;
}
