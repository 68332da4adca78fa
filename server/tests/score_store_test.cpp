// The score stores alone, SQLite and PostgreSQL alike.
#include "score_store.h"

#include <gtest/gtest.h>

#include <fstream>

#include "test_database.h"

namespace zintaro::server {
namespace {

using testing::StoreKind;
using testing::StoreTest;
using testing::TempDir;

using ScoreStoreOf = StoreTest;

TEST_P(ScoreStoreOf, KeepsEverySubmissionAndAnswersTheBestTenPerGame) {
  const std::unique_ptr<ScoreStore> store = ScoreStore::Open(database.Name());
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->Answers());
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

TEST_P(ScoreStoreOf, KeepsSubmissionsTakenTogetherInTheirOrder) {
  const std::unique_ptr<ScoreStore> store = ScoreStore::Open(database.Name());
  ASSERT_TRUE(store);
  const std::optional<GameTables> tables = store->SubmitAll({{"Zintaro", "FIRST", 300, 1},
                                                              {"Other", "ELSE", 50, 1},
                                                              {"Zintaro", "THEN", 300, 1},
                                                              {"Zintaro", "LOW", 20, 1}});
  ASSERT_TRUE(tables);
  const GameTables expected = {{"Other", {{50, "ELSE"}}},
                               {"Zintaro", {{300, "THEN"}, {300, "FIRST"}, {20, "LOW"}}}};
  EXPECT_EQ(*tables, expected);
  EXPECT_EQ(store->Best("Zintaro"), expected.at("Zintaro"));
}

TEST_P(ScoreStoreOf, SurvivesReopening) {
  {
    const std::unique_ptr<ScoreStore> store = ScoreStore::Open(database.Name());
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->Submit("Zintaro", "ANN", 300, 1700000000));
    ASSERT_TRUE(store->Submit("Zintaro", "BOB", 300, 1700000001));
  }
  const std::unique_ptr<ScoreStore> store = ScoreStore::Open(database.Name());
  ASSERT_TRUE(store);
  EXPECT_EQ(store->Best("Zintaro"), (std::vector<ScoreEntry>{{300, "BOB"}, {300, "ANN"}}));
}

TEST_P(ScoreStoreOf, SharesAllowancesThroughTheStore) {
  const std::unique_ptr<ScoreStore> store = ScoreStore::Open(database.Name());
  ASSERT_TRUE(store);
  const std::unique_ptr<Allowances> allowances = store->OpenAllowances(3);
  EXPECT_EQ(allowances->Take({{"10.0.0.1", 2}, {"10.0.0.2", 5}}), (std::vector<int>{2, 3}));
  EXPECT_EQ(allowances->Take({{"10.0.0.1", 2}, {"10.0.0.2", 1}}), (std::vector<int>{1, 0}));
  EXPECT_EQ(allowances->Take({}), std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(Stores, ScoreStoreOf,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         testing::KindName);

TEST(ScoreStore, RefusesAFileThatIsNoScoreDatabase) {
  TempDir dir;
  std::ofstream(dir.File("text.db")) << "this is not a database, just some words in a file";
  EXPECT_FALSE(ScoreStore::Open(dir.File("text.db")));
  EXPECT_FALSE(ScoreStore::Open(dir.File("missing-folder/scores.db")));
}

TEST(ScoreStore, RefusesADatabaseItCannotReachOrThatALaterServerMade) {
  TempDir dir;
  std::vector<std::string> logged;
  const LogSink log = [&](const std::string& line) { logged.push_back(line); };
  EXPECT_FALSE(ScoreStore::Open(testing::PostgresUri(dir.File("no-cluster"), "postgres"), log));
  EXPECT_FALSE(logged.empty()) << "the log says why";

  testing::PostgresDatabase database;
  if (!database.Made()) GTEST_SKIP() << testing::kNoCluster;
  ASSERT_TRUE(ScoreStore::Open(database.Uri()));
  ASSERT_TRUE(testing::RunSql(database.Uri(), "UPDATE schema_version SET version = 99"));
  EXPECT_FALSE(ScoreStore::Open(database.Uri()));
}

TEST(ScoreStore, TellsAPostgresUriFromAFile) {
  EXPECT_TRUE(ScoreStore::IsPostgresUri("postgresql://scores@db.example/scores"));
  EXPECT_TRUE(ScoreStore::IsPostgresUri("postgres:///scores"));
  EXPECT_FALSE(ScoreStore::IsPostgresUri("scores.db"));
  EXPECT_FALSE(ScoreStore::IsPostgresUri("./postgresql://x"));
}

}  // namespace
}  // namespace zintaro::server
