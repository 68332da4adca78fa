// The SQLite score tables, alone.
#include "score_store.h"

#include <gtest/gtest.h>

#include <fstream>

#include "loopback_server.h"

namespace zintaro::server {
namespace {

using testing::TempDir;

TEST(ScoreStore, KeepsEverySubmissionAndAnswersTheBestTenPerGame) {
  TempDir dir;
  const std::unique_ptr<ScoreStore> store = ScoreStore::Open(dir.File("scores.db"));
  ASSERT_TRUE(store);
  EXPECT_EQ(store->Best("Zintaro"), std::vector<ScoreEntry>{});

  for (int i = 1; i <= 12; ++i) {
    ASSERT_TRUE(store->Submit("Zintaro", "P" + std::to_string(i), i * 10, 1700000000 + i));
  }
  ASSERT_TRUE(store->Submit("Other", "ELSE", 5000, 1700000100));
  // Equal scores: the newer stands above the older, as the game's own table places them.
  const auto table = store->Submit("Zintaro", "LATE", 100, 1700000200);
  ASSERT_TRUE(table);
  const std::vector<ScoreEntry> expected = {{120, "P12"}, {110, "P11"}, {100, "LATE"}, {100, "P10"},
                                            {90, "P9"},   {80, "P8"},   {70, "P7"},     {60, "P6"},
                                            {50, "P5"},   {40, "P4"}};
  EXPECT_EQ(*table, expected);
  EXPECT_EQ(store->Best("Zintaro"), expected);
  EXPECT_EQ(store->Count("Zintaro"), 13);
  EXPECT_EQ(store->Best("Other"), (std::vector<ScoreEntry>{{5000, "ELSE"}}));
}

TEST(ScoreStore, SurvivesReopening) {
  TempDir dir;
  {
    const std::unique_ptr<ScoreStore> store = ScoreStore::Open(dir.File("scores.db"));
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->Submit("Zintaro", "ANN", 300, 1700000000));
    ASSERT_TRUE(store->Submit("Zintaro", "BOB", 300, 1700000001));
  }
  const std::unique_ptr<ScoreStore> store = ScoreStore::Open(dir.File("scores.db"));
  ASSERT_TRUE(store);
  EXPECT_EQ(store->Best("Zintaro"), (std::vector<ScoreEntry>{{300, "BOB"}, {300, "ANN"}}));
}

TEST(ScoreStore, RefusesAFileThatIsNoScoreDatabase) {
  TempDir dir;
  std::ofstream(dir.File("text.db")) << "this is not a database, just some words in a file";
  EXPECT_FALSE(ScoreStore::Open(dir.File("text.db")));
  EXPECT_FALSE(ScoreStore::Open(dir.File("missing-folder/scores.db")));
}

}  // namespace
}  // namespace zintaro::server
