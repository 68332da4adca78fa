// Tests of the highscore table: placing scores, names, and "highscores.dat" whole and short.
#include "store/highscore_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "test_files.h"

namespace zintaro {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Checks the ten-row highscore table in memory and as its 216-byte file image. Most tests build a
// table whose rows are named after their starting index, change it, and read names and scores back
// as plain lists, so a shifted row can be told from one that stayed. Names are read up to their
// first zero byte, so each stored name must hold one. The index of the new entry belongs to the
// caller: inserting, merging, resetting and loading leave it alone.
std::string NameOf(const HighscoreName& name) { return std::string(name.data()); }

std::vector<int32_t> Scores(const HighscoreTable& table) {
  std::vector<int32_t> scores;
  for (const HighscoreEntry& entry : table.entries) scores.push_back(entry.score);
  return scores;
}

std::vector<std::string> Names(const HighscoreTable& table) {
  std::vector<std::string> names;
  for (const HighscoreEntry& entry : table.entries) names.push_back(NameOf(entry.name));
  return names;
}

// A table with the given scores, entry i named "Ei".
HighscoreTable TableOf(const std::vector<int32_t>& scores) {
  HighscoreTable table;
  for (size_t i = 0; i < scores.size(); ++i) {
    CopyHighscoreName(table.entries[i].name, "E" + std::to_string(i));
    table.entries[i].score = scores[i];
  }
  return table;
}

// Fifteen letters, the longest name a row can hold; the sixteenth byte is left for the closing
// zero.
const std::string kDefault = "AAAAAAAAAAAAAAA";

TEST(HighscoreTable, StartsWithDefaults) {
  HighscoreTable table;
  EXPECT_EQ(Names(table), std::vector<std::string>(10, kDefault));
  EXPECT_EQ(Scores(table), std::vector<int32_t>(10, 0));
  EXPECT_EQ(table.newEntryIndex, -1);
  EXPECT_EQ(table.lastName, HighscoreName{});
}

// Insert returns the row taken, or -1 when the score does not get in. A 400 put into 500, 400, 400
// lands on row 1, above its equals, and the last row drops out. A 60 ties with the last row and
// replaces it, while 59 is refused. Zero and negative scores are refused even by a table of zeros,
// where a tie would otherwise win row 0. The new row carries the default name until SetName is
// called.
TEST(HighscoreTable, InsertPlacesAboveEqualScores) {
  const std::vector<int32_t> ladder = {500, 400, 400, 300, 200, 100, 90, 80, 70, 60};
  const std::vector<int32_t> zeros(10, 0);
  struct Case {
    std::vector<int32_t> before;
    int32_t score;
    int32_t index;
    std::vector<int32_t> after;
    std::vector<std::string> names;
  };
  const std::vector<std::string> unchanged = {"E0", "E1", "E2", "E3", "E4",
                                              "E5", "E6", "E7", "E8", "E9"};
  const Case cases[] = {
      {zeros, 0, -1, zeros, unchanged},
      {zeros, -5, -1, zeros, unchanged},
      {zeros,
       1,
       0,
       {1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {kDefault, "E0", "E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8"}},
      {ladder,
       400,
       1,
       {500, 400, 400, 400, 300, 200, 100, 90, 80, 70},
       {"E0", kDefault, "E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8"}},
      {ladder,
       60,
       9,
       {500, 400, 400, 300, 200, 100, 90, 80, 70, 60},
       {"E0", "E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8", kDefault}},
      {ladder, 59, -1, ladder, unchanged},
      {ladder,
       501,
       0,
       {501, 500, 400, 400, 300, 200, 100, 90, 80, 70},
       {kDefault, "E0", "E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8"}},
  };
  for (const Case& c : cases) {
    HighscoreTable table = TableOf(c.before);
    // Any value that Insert would not return here will do: it shows that the caller must store the
    // returned row itself.
    table.newEntryIndex = 7;
    EXPECT_EQ(table.Insert(c.score), c.index) << c.score;
    EXPECT_EQ(Scores(table), c.after) << c.score;
    EXPECT_EQ(Names(table), c.names) << c.score;
    EXPECT_EQ(table.newEntryIndex, 7);
  }
}

TEST(HighscoreTable, SetNameKeepsFifteenCharactersAndRemembersThem) {
  struct Case {
    std::string given;
    std::string stored;
  };
  // Twenty letters are cut after O, the fifteenth. A zero byte or a line break ends the name
  // early, and the explicit length 4 is what gets the zero byte into the string at all. An empty
  // name is stored as empty, not replaced by the default.
  const Case cases[] = {
      {"ANN", "ANN"},
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNO"},
      {std::string("BO\0B", 4), "BO"},
      {"TWO\nLINES", "TWO"},
      {"", ""},
  };
  for (const Case& c : cases) {
    HighscoreTable table;
    table.SetName(3, c.given);
    EXPECT_EQ(NameOf(table.entries[3].name), c.stored);
    EXPECT_EQ(NameOf(table.lastName), c.stored);
    EXPECT_EQ(NameOf(table.entries[2].name), kDefault);
  }

  // Bytes after the new zero keep what they held.
  HighscoreTable table;
  // Writes Z, E, D and a zero over the first four bytes, so byte 5 is still an A of the default
  // name. ToBytes and file comparisons can therefore differ between names that read the same.
  table.SetName(0, "ZED");
  EXPECT_EQ(table.entries[0].name[5], 'A');
  // A row outside 0 to 9 is ignored completely: lastName does not take the name either.
  table.SetName(10, "NOBODY");
  table.SetName(-1, "NOBODY");
  EXPECT_EQ(NameOf(table.lastName), "ZED");
}

TEST(HighscoreTable, ResetKeepsLastNameAndNewEntry) {
  HighscoreTable table = TableOf({9, 8, 7});
  // Sets lastName as well as the row, which gives Reset something to leave alone.
  table.SetName(1, "KIM");
  table.newEntryIndex = 1;
  table.Reset();
  EXPECT_EQ(Names(table), std::vector<std::string>(10, kDefault));
  EXPECT_EQ(Scores(table), std::vector<int32_t>(10, 0));
  EXPECT_EQ(NameOf(table.lastName), "KIM");
  EXPECT_EQ(table.newEntryIndex, 1);
}

// Merge joins a list of entries into the table, sorts by score and keeps ten. An entry found on
// both sides is counted once, but copies within one side are separate games: two BEN 365 against
// one BEN 365 stay two, not one and not three.
TEST(HighscoreTable, MergeKeepsTheBestTenOfBothSides) {
  using Rows = std::vector<std::pair<std::string, int32_t>>;
  // Leaves out rows with score 0, so that the cases need not spell out the default rows that fill
  // the table up.
  const auto rowsOf = [](const HighscoreTable& table) {
    Rows rows;
    for (const HighscoreEntry& entry : table.entries)
      if (entry.score != 0) rows.emplace_back(NameOf(entry.name), entry.score);
    return rows;
  };
  struct Case {
    const char* what;
    Rows table;   // best first, the rest default
    Rows others;  // best first
    Rows after;   // the entries that are not default
  };
  const Case cases[] = {
      {"an empty side takes nothing away", {{"BEN", 365}}, {}, {{"BEN", 365}}},
      {"both sides in one order", {{"A", 500}, {"B", 300}}, {{"X", 400}, {"Y", 100}},
       {{"A", 500}, {"X", 400}, {"B", 300}, {"Y", 100}}},
      {"the same name and score count once", {{"ZED", 500}, {"Q", 20}}, {{"ZED", 500}, {"Q", 30}},
       {{"ZED", 500}, {"Q", 30}, {"Q", 20}}},
      {"a tie keeps the entry that was here first", {{"OLD", 300}}, {{"NEW", 300}},
       {{"OLD", 300}, {"NEW", 300}}},
      {"two equal games of one player stay two", {{"BEN", 365}, {"BEN", 365}}, {{"BEN", 365}},
       {{"BEN", 365}, {"BEN", 365}}},
      {"a damaged table comes out sorted", {{"LOW", 5}, {"HIGH", 50}}, {{"MID", 20}},
       {{"HIGH", 50}, {"MID", 20}, {"LOW", 5}}},
  };
  for (const Case& c : cases) {
    HighscoreTable table;
    for (size_t i = 0; i < c.table.size(); ++i) {
      CopyHighscoreName(table.entries[i].name, c.table[i].first);
      table.entries[i].score = c.table[i].second;
    }
    // Gives row 0 its own name again, which changes nothing in the row but sets lastName, so the
    // check below can tell whether Merge touched it.
    table.SetName(0, NameOf(table.entries[0].name));
    table.newEntryIndex = 0;
    std::vector<HighscoreEntry> others;
    for (const auto& [name, score] : c.others) {
      HighscoreEntry entry{};
      CopyHighscoreName(entry.name, name);
      entry.score = score;
      others.push_back(entry);
    }
    table.Merge(others);
    EXPECT_EQ(rowsOf(table), c.after) << c.what;
    EXPECT_EQ(NameOf(table.lastName), c.table[0].first) << c.what;
    EXPECT_EQ(table.newEntryIndex, 0) << c.what;
  }

  // Of twenty, the ten best; the table's entries stay above the newcomers they tie with.
  HighscoreTable table = TableOf({100, 90, 80, 70, 60, 50, 40, 30, 20, 10});
  std::vector<HighscoreEntry> others;
  // Gives 95, 85 and so on down to 5, ten scores that fall between those of the table.
  for (int32_t score = 95; score > 0; score -= 10) others.push_back(HighscoreEntry{{}, score});
  // Comes after the 5, so this list is not in order and Merge may not rely on that. Its empty name
  // differs from E1, so it is no duplicate of the table's own 90.
  others.push_back(HighscoreEntry{{}, 90});
  table.Merge(others);
  EXPECT_EQ(Scores(table), (std::vector<int32_t>{100, 95, 90, 90, 85, 80, 75, 70, 65, 60}));
  // Below 100 and 95 the two 90s take rows 2 and 3, the table's own first.
  EXPECT_EQ(NameOf(table.entries[2].name), "E1");
}

// The image starts with lastName in 16 bytes, then row i stands at 16 + 20 * i with 16 bytes of
// name and 4 of score, low byte first. Row 9 starts at 196 and its score at 212, which ends the
// file at 216. The score 70000 is 0x00011170, hence the bytes 70 11 01 00.
TEST(HighscoreFile, LayoutIsLastNameThenTenNamesAndScores) {
  HighscoreTable table = TableOf({70000, 2});
  // Fills lastName and row 9 together, so both ends of the image can be checked with one name.
  table.SetName(9, "LAST");
  table.entries[9].score = -2;
  const auto bytes = table.ToBytes();
  ASSERT_EQ(bytes.size(), 216u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[0])), "LAST");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[16])), "E0");
  EXPECT_EQ(Bytes(bytes.begin() + 32, bytes.begin() + 36), (Bytes{0x70, 0x11, 0x01, 0x00}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[36])), "E1");
  EXPECT_EQ(bytes[52], 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[16 + 20 * 9])), "LAST");
  EXPECT_EQ(Bytes(bytes.begin() + 212, bytes.end()), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST(HighscoreFile, SaveAndLoadRoundTrip) {
  const TestFolder folder;
  const std::string path = folder.PathOf("highscores.dat");

  HighscoreTable saved = TableOf({900, 800, 800, 5});
  saved.SetName(2, "MAYA");
  ASSERT_TRUE(saved.Save(path));
  EXPECT_EQ(fs::file_size(path), 216u);

  HighscoreTable loaded;
  // The file has no place for this index, so Load must leave it as it was.
  loaded.newEntryIndex = 4;
  loaded.Load(path);
  EXPECT_EQ(loaded.ToBytes(), saved.ToBytes());
  EXPECT_EQ(loaded.newEntryIndex, 4);

  HighscoreTable untouched;
  // A missing file changes nothing, which leaves a fresh table at its defaults.
  untouched.Load(folder.PathOf("absent.dat"));
  EXPECT_EQ(untouched.ToBytes(), HighscoreTable().ToBytes());
}

TEST(HighscoreFile, ShortFileOverwritesOnlyWhatItHolds) {
  HighscoreTable source = TableOf({0x01020304, 0x0A0B0C0D});
  source.SetName(0, "NEWNAME");
  const auto full = source.ToBytes();

  // Scores with four different bytes show exactly which of them a cut file replaced.
  const HighscoreTable before = TableOf({0x11223344, 50});
  struct Case {
    size_t size;
    std::string lastName;
    std::string firstName;
    int32_t firstScore;
    int32_t secondScore;
  };
  // With 34 bytes the file ends two bytes into the first score. The low bytes 04 and 03 replace 44
  // and 33, the upper two stay, and 0x11223344 becomes 0x11220304. With 20 bytes only four letters
  // of the first name arrive, and they cover the old closing zero, so the As behind it show again.
  const Case cases[] = {
      {0, "", "E0", 0x11223344, 50},
      {16, "NEWNAME", "E0", 0x11223344, 50},
      {20, "NEWNAME", "NEWNAAAAAAAAAAA", 0x11223344, 50},  // "E0\0AAA..." under "NEWN"
      {34, "NEWNAME", "NEWNAME", 0x11220304, 50},
      {216, "NEWNAME", "NEWNAME", 0x01020304, 0x0A0B0C0D},
  };
  for (const Case& c : cases) {
    HighscoreTable table = before;
    table.FromBytes(full.data(), c.size);
    EXPECT_EQ(NameOf(table.lastName), c.lastName) << c.size << " bytes";
    EXPECT_EQ(NameOf(table.entries[0].name), c.firstName) << c.size << " bytes";
    EXPECT_EQ(table.entries[0].score, c.firstScore) << c.size << " bytes";
    EXPECT_EQ(table.entries[1].score, c.secondScore) << c.size << " bytes";
  }
}

TEST(HighscoreFile, DamagedNamesStayOneLineOfFifteen) {
  std::array<uint8_t, 216> bytes{};
  for (uint8_t& b : bytes) b = 'Q';  // no zero byte anywhere
  // The fourth character of row 1's name, since that row starts at byte 36.
  bytes[16 + 20 + 3] = '\n';
  HighscoreTable table;
  table.FromBytes(bytes.data(), bytes.size());
  // FromBytes has to put a zero in the sixteenth byte itself; without it NameOf would run on into
  // the bytes that follow.
  EXPECT_EQ(NameOf(table.lastName), std::string(15, 'Q'));
  EXPECT_EQ(NameOf(table.entries[0].name), std::string(15, 'Q'));
  EXPECT_EQ(NameOf(table.entries[1].name), "QQQ");
}

}  // namespace
}  // namespace zintaro
