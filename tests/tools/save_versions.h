// Numbered versions of the three stored files, for the kill tests.
//
// Version g of "settings.dat", "highscores.dat" and "save.dat" is made from g alone, and g
// can be read back from the file, so a test can tell a whole version from a torn one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/levels.h"
#include "store/highscore_table.h"
#include "store/saved_game.h"
#include "store/settings.h"

namespace zintaro::versions {

enum class StoredFile { Settings, Highscores, SavedGame };
inline constexpr std::array<StoredFile, 3> kStoredFiles = {
    StoredFile::Settings, StoredFile::Highscores, StoredFile::SavedGame};

inline const char* FileName(StoredFile file) {
  switch (file) {
    case StoredFile::Settings:
      return "settings.dat";
    case StoredFile::Highscores:
      return "highscores.dat";
    default:
      return "save.dat";
  }
}

// The version number sits in the bytes the game carries unread: the two reserved bytes and
// the last slot of the key table.
inline Settings SettingsFor(uint32_t g) {
  Settings settings;
  settings.sound = static_cast<uint8_t>(g & 1);
  settings.startingDifficulty = static_cast<uint8_t>(1 + g % 9);
  settings.reserved = {static_cast<uint8_t>(g), static_cast<uint8_t>(g >> 8)};
  settings.keyTable[8] = static_cast<KeyCode>(g >> 16);
  return settings;
}

// The version number is the best score.
inline HighscoreTable HighscoresFor(uint32_t g) {
  HighscoreTable table;
  for (int i = 0; i < HighscoreTable::kEntryCount; ++i) {
    table.entries[static_cast<size_t>(i)].score = static_cast<int32_t>(g) - i;
    CopyHighscoreName(table.entries[static_cast<size_t>(i)].name,
                      "V" + std::to_string(g) + "E" + std::to_string(i));
  }
  CopyHighscoreName(table.lastName, "V" + std::to_string(g));
  return table;
}

// A game at every difficulty in turn, the version number its total score.
struct SavedGame {
  GameProgress progress;
  Board board;
};

inline SavedGame SavedGameFor(uint32_t g) {
  SavedGame game;
  game.progress.difficulty = static_cast<uint8_t>(1 + g % 10);
  game.progress.levelIndex = 1;
  game.progress.totalScore = static_cast<int32_t>(g);
  game.board.Setup(BlockSizeFor(game.progress.difficulty));
  game.board.Generate(static_cast<uint8_t>(3 + g % 5), g);
  return game;
}

// The bytes version g of a file holds.
inline std::vector<uint8_t> BytesOf(StoredFile file, uint32_t g) {
  switch (file) {
    case StoredFile::Settings: {
      const auto bytes = SettingsFor(g).ToBytes();
      return {bytes.begin(), bytes.end()};
    }
    case StoredFile::Highscores: {
      const auto bytes = HighscoresFor(g).ToBytes();
      return {bytes.begin(), bytes.end()};
    }
    default: {
      const SavedGame game = SavedGameFor(g);
      return EncodeSavedGame(game.progress, game.board);
    }
  }
}

// Writes version g of a file the way the game writes it; false when the game's Save says so.
inline bool Write(StoredFile file, const std::string& path, uint32_t g) {
  switch (file) {
    case StoredFile::Settings:
      return SettingsFor(g).Save(path);
    case StoredFile::Highscores:
      return HighscoresFor(g).Save(path);
    default: {
      const SavedGame game = SavedGameFor(g);
      return SaveGame(path, game.progress, game.board);
    }
  }
}

// The version a file's bytes are, when they are exactly one.
inline std::optional<uint32_t> VersionOf(StoredFile file, const std::vector<uint8_t>& bytes) {
  uint32_t g = 0;
  switch (file) {
    case StoredFile::Settings:
      if (bytes.size() != Settings::kFileSize) return std::nullopt;
      g = bytes[2] | static_cast<uint32_t>(bytes[3]) << 8 | static_cast<uint32_t>(bytes[12]) << 16;
      break;
    case StoredFile::Highscores:
      if (bytes.size() != HighscoreTable::kFileSize) return std::nullopt;
      g = bytes[32] | static_cast<uint32_t>(bytes[33]) << 8 |
          static_cast<uint32_t>(bytes[34]) << 16 | static_cast<uint32_t>(bytes[35]) << 24;
      break;
    default:
      if (bytes.size() < 7) return std::nullopt;
      g = bytes[3] | static_cast<uint32_t>(bytes[4]) << 8 | static_cast<uint32_t>(bytes[5]) << 16 |
          static_cast<uint32_t>(bytes[6]) << 24;
      break;
  }
  if (BytesOf(file, g) != bytes) return std::nullopt;
  return g;
}

}  // namespace zintaro::versions
