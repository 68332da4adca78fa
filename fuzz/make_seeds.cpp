// Writes the fuzz targets' first inputs, made by the game's own writers.
//
// Small valid files, one folder a target, so that fuzzing starts from what the loaders are
// meant to read.
//
// Usage: zintaro_fuzz_seeds <folder>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "game/board.h"
#include "game/levels.h"
#include "gfx/animation.h"
#include "gfx/image.h"
#include "gfx/sprite_sheet.h"
#include "gfx/surface.h"
#include "store/highscore_table.h"
#include "store/saved_game.h"
#include "store/settings.h"
#include "support/byte_stream.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace zintaro {
namespace {

fs::path root;

Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(std::string_view target, std::string_view name, const Bytes& bytes) {
  const fs::path folder = root / target;
  fs::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Saves go to the saved game's loader and to the game screen that resumes them.
void WriteSave(std::string_view name, const Bytes& bytes) {
  Write("saved_game", name, bytes);
  Write("resume", name, bytes);
}

void Write(std::string_view target, std::string_view name, std::string_view text) {
  Write(target, name, Bytes(text.begin(), text.end()));
}

// A file made by one of the game's writers, taken as bytes.
template <typename Saver>
Bytes Saved(Saver save) {
  const fs::path path = root / "scratch.bin";
  save(path.string());
  Bytes bytes = ReadAll(path);
  fs::remove(path);
  return bytes;
}

void PackedFiles() {
  for (const uint32_t length : {0u, 7u, 100u, 101u, 600u}) {
    ByteStream stream;
    for (uint32_t i = 0; i < length; ++i)
      stream.AppendUInt8(static_cast<uint8_t>(i % 7 == 0 ? i : 'A'));
    Write("packed_file", "content" + std::to_string(length),
          Saved([&](const std::string& path) { stream.Save(path); }));
  }
}

Image Picture(uint8_t width, uint8_t height, bool keyed) {
  std::vector<Colour> pixels;
  for (int i = 0; i < width * height; ++i)
    pixels.push_back(i % 3 == 0 ? 0 : static_cast<Colour>(0x1234 * i));
  Image image(width, height, pixels);
  image.keyed = keyed ? 1 : 0;
  image.pivotX = static_cast<uint8_t>(width / 2);
  image.offsetY = -1;
  return image;
}

void SpriteSheets() {
  const std::vector<std::vector<Image>> sheets = {
      {Picture(3, 2, false)},
      {Picture(5, 7, true), Picture(33, 2, false), Picture(1, 1, true)},
      {Picture(12, 9, true), Picture(0, 0, false)}};
  for (size_t s = 0; s < sheets.size(); ++s) {
    SpriteSheet sheet;
    for (const Image& image : sheets[s]) sheet.AddImage(image);
    if (s != 0) sheet.MakeMasks();
    const fs::path spr = root / "seed.spr";
    const fs::path msk = root / "seed.msk";
    sheet.Save(spr.string());
    const Bytes sprBytes = ReadAll(spr);
    const Bytes mskBytes = fs::exists(msk) ? ReadAll(msk) : Bytes();
    fs::remove(spr);
    fs::remove(msk);
    // The target's input: the length of the sheet file, the sheet file, the mask file.
    Bytes input;
    for (int i = 0; i < 4; ++i) input.push_back(static_cast<uint8_t>(sprBytes.size() >> (8 * i)));
    input.insert(input.end(), sprBytes.begin(), sprBytes.end());
    input.insert(input.end(), mskBytes.begin(), mskBytes.end());
    Write("sprite_sheet", "sheet" + std::to_string(s), input);
  }
}

AnimCommand Command(AnimCommand::Type type, int16_t param) {
  AnimCommand command;
  command.type = type;
  command.param = param;
  command.x = 3;
  command.y = -4;
  return command;
}

void Animations() {
  using C = AnimCommand;
  const std::vector<std::vector<std::vector<AnimCommand>>> animations = {
      {{Command(C::SetDelay, 3), Command(C::ShowFrame, 0), Command(C::ShowFrame, 1)}},
      {{Command(C::SetRepeat, 3), Command(C::ShowFrame, 0), Command(C::ShowFrame, 1),
        Command(C::RepeatJump, -2), Command(C::Emit, 7), Command(C::HiddenFrame, 2)},
       {Command(C::ShowFrame, 0), Command(C::WaitSignal, -1), Command(C::ShowFrame, 1)},
       {}},
      {{Command(C::ShowFrame, 4), Command(C::WaitSignal, 0)}}};
  for (size_t a = 0; a < animations.size(); ++a) {
    Animation animation;
    animation.SetName("seed animation");
    for (const auto& script : animations[a]) animation.AddSequence(AnimSequence(script));
    Write("animation", "animation" + std::to_string(a),
          Saved([&](const std::string& path) { animation.Save(path); }));
  }
}

void PutU32(Bytes& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void Chunk(Bytes& bytes, std::string_view id, const Bytes& body) {
  bytes.insert(bytes.end(), id.begin(), id.end());
  PutU32(bytes, static_cast<uint32_t>(body.size()));
  bytes.insert(bytes.end(), body.begin(), body.end());
  if (body.size() % 2 == 1) bytes.push_back(0);
}

// The game writes no WAV files; these are laid out by hand as a sound editor would.
void SoundClips() {
  const Bytes format = {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0};
  Bytes samples;
  for (int i = 0; i < 40; ++i) samples.push_back(static_cast<uint8_t>(128 + (i % 8) * 9));
  for (int kind = 0; kind < 3; ++kind) {
    Bytes body = {'W', 'A', 'V', 'E'};
    Chunk(body, "fmt ", format);
    if (kind == 1) Chunk(body, "LIST", {'a', 'b', 'c'});
    if (kind != 2) Chunk(body, "data", samples);
    Bytes file = {'R', 'I', 'F', 'F'};
    PutU32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    Write("sound_clip", "clip" + std::to_string(kind), file);
  }
}

// Makes the left column one group and selects it: the removal empties the column, and the
// closing stage moves every other column left.
void SelectLeftColumn(Board& board) {
  for (int32_t row = 0; row < board.rows; ++row) {
    board.At(0, row).colour = 0;
    board.At(1, row).colour = static_cast<uint8_t>(1 + row % 2);
  }
  int32_t remaining = 0;
  board.ComputeLinks(remaining);
  board.cursorColumn = 0;
  board.cursorRow = 0;
  board.Select();
}

void SavedGames() {
  for (const uint8_t difficulty : std::initializer_list<uint8_t>{1, 4, 10}) {
    Board board;
    board.Setup(BlockSizeFor(difficulty));
    board.Generate(static_cast<uint8_t>(difficulty + 2), 1000u * difficulty);
    GameProgress progress;
    progress.difficulty = difficulty;
    progress.levelIndex = 1;
    progress.totalScore = 77 * difficulty;
    WriteSave("idle" + std::to_string(difficulty),
              Saved([&](const std::string& path) { SaveGame(path, progress, board); }));

    // The same game saved in the middle of the removal and of the closing of the column, as the
    // game screen runs them.
    const BoardState before = StateOf(board);
    SelectLeftColumn(board);
    board.ClearLinks();
    Surface surface(Board::screenWidth, Board::screenHeight);
    progress.phase = 1;
    int framesInPhase = 0;
    while (progress.phase >= 1 && progress.phase <= 3) {
      const bool more = progress.phase == 1   ? board.ShrinkStep(surface)
                        : progress.phase == 2 ? board.FallStep()
                                              : board.SlideStep();
      if (++framesInPhase == 2)
        WriteSave("stage" + std::to_string(progress.phase) + "_" + std::to_string(difficulty),
                  Saved([&](const std::string& path) { SaveGame(path, progress, board); }));
      if (!more) {
        ++progress.phase;
        framesInPhase = 0;
      }
    }
    // At rest after the removal, with the board before it to take back.
    int32_t remaining = 0;
    board.ComputeLinks(remaining);
    progress.phase = 0;
    UndoHistory history;
    history.Push(before);
    WriteSave("undo" + std::to_string(difficulty),
              Saved([&](const std::string& path) { SaveGame(path, progress, board, &history); }));
  }
  WriteSave("marker", Saved([](const std::string& path) { MarkNoSavedGame(path); }));
}

void Tables() {
  HighscoreTable table;
  Write("highscore_table", "defaults", Saved([&](const std::string& path) { table.Save(path); }));
  for (int32_t score : {900, 400, 400, 12}) {
    const int32_t index = table.Insert(score);
    table.SetName(index, "PLAYER" + std::to_string(score));
  }
  Write("highscore_table", "played", Saved([&](const std::string& path) { table.Save(path); }));

  Settings settings;
  Write("settings", "defaults", Saved([&](const std::string& path) { settings.Save(path); }));
  settings.sound = 1;
  settings.startingDifficulty = 9;
  Write("settings", "changed", Saved([&](const std::string& path) { settings.Save(path); }));
}

// What a score server answers, and what a broken one might.
void Replies() {
  Write("score_reply", "ten",
        "5000 ANN 4000 BOB 3000 CAT 2000 DAN 1000 EVE 900 FAY 800 GUS 700 HAL 600 IVY 500 JOE\n");
  Write("score_reply", "bases", "0x1F HEX\t017 OCT\r\n-12 NEG +5 PLUS 99999999999 BIG");
  Write("score_reply", "short", "100 ANN 200 ABCDEFGHIJKLMNOPQRST 300");
}

// Requests as the game sends them to its score server, and a few it never would.
void Requests() {
  // The first byte of each chooses where the fuzz target splits the rest.
  Write("request", "fetch",
        "\x03POST /highscorescript/highscore.asp?game=Zintaro HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Length: 2\r\n\r\nOK");
  Write("request", "pipelined",
        "\x01POST /a?init=ANN&score=1 HTTP/1.1\r\nContent-Length: 2\r\n\r\nOK"
        "GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n");
  Write("request", "ambiguous",
        "\x07POST / HTTP/1.1\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n X: y\n\r\n");
}

void Scripts() {
  Write("script", "play",
        "# a short game\nwait 30\nkey Action\ndown Left\nup Left\nkey Left Menu\nshot first.png\n"
        "record frames\nwait 5\nrecord off\naudio sound.wav\nsleep 10\nquit\n");
  Write("script", "fault", "wait 1\n\nfly away\n");
  Write("script", "keys", "key *\nkey #\nkey VolUp\nkey F10\nkey 0\nwait 4294967295\n");
}

}  // namespace
}  // namespace zintaro

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  zintaro::root = argv[1];
  fs::create_directories(zintaro::root);
  zintaro::PackedFiles();
  zintaro::SpriteSheets();
  zintaro::Animations();
  zintaro::SoundClips();
  zintaro::SavedGames();
  zintaro::Tables();
  zintaro::Replies();
  zintaro::Requests();
  zintaro::Scripts();
  return 0;
}
