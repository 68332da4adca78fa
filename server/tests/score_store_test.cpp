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

// Opens score stores through ScoreStore::Open and checks what comes back after rows go in, over
// both kinds of database. Each TEST_P runs once per StoreKind on the database its fixture
// provides, while the plain tests make their own files or PostgreSQL databases and skip where no
// cluster is to be had. Rows enter by Submit or SubmitAll, whose returned tables are compared with
// what is expected and with later calls to Best and Count. Allowances come from the same store, so
// they are tested here too.
TEST_P(ScoreStoreOf, KeepsEverySubmissionAndAnswersTheBestTenPerGame) {
  const std::unique_ptr<ScoreStore> store = ScoreStore::Open(database.Name());
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->Answers());
  EXPECT_EQ(store->Best("Zintaro"), std::vector<ScoreEntry>{});

  // Twelve rows compete for ten places, with scores from 10 for P1 to 120 for P12. P1 and P2 fall
  // off at once, and LATE with 100 then pushes out P3.
  for (int i = 1; i <= 12; ++i) {
    ASSERT_TRUE(store->Submit("Zintaro", "P" + std::to_string(i), i * 10, 1700000000 + i));
  }
  // If games shared a table, this 5000 would stand at the top of Zintaro's.
  ASSERT_TRUE(store->Submit("Other", "ELSE", 5000, 1700000100));
  // Equal scores: the newer stands above the older, as the game's own table places them.
  const auto table = store->Submit("Zintaro", "LATE", 100, 1700000200);
  ASSERT_TRUE(table);
  const std::vector<ScoreEntry> expected = {{120, "P12"}, {110, "P11"}, {100, "LATE"}, {100, "P10"},
                                            {90, "P9"},   {80, "P8"},   {70, "P7"},     {60, "P6"},
                                            {50, "P5"},   {40, "P4"}};
  EXPECT_EQ(*table, expected);
  EXPECT_EQ(store->Best("Zintaro"), expected);
  // The count takes in rows below the tenth place: twelve from the loop and LATE make 13, and the
  // row of the other game stays out.
  EXPECT_EQ(store->Count("Zintaro"), 13);
  EXPECT_EQ(store->Best("Other"), (std::vector<ScoreEntry>{{5000, "ELSE"}}));
}

TEST_P(ScoreStoreOf, KeepsSubmissionsTakenTogetherInTheirOrder) {
  const std::unique_ptr<ScoreStore> store = ScoreStore::Open(database.Name());
  ASSERT_TRUE(store);
  // The rows all carry the same time, so only their order in the batch can settle the tie at 300:
  // THEN comes after FIRST and therefore stands above it. The answer has one table for each game
  // in the batch.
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
    // The inner scope destroys this store before the next one opens, so what the second store
    // answers must come from the database and not from memory.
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
  // Each address starts with three. The first asks for 2 and keeps 1; the second asks for 5, gets
  // the 3 there are and keeps none. The next call therefore grants 1 and 0. An allowance refills
  // with time, so these numbers hold only while the calls follow each other closely.
  EXPECT_EQ(allowances->Take({{"10.0.0.1", 2}, {"10.0.0.2", 5}}), (std::vector<int>{2, 3}));
  EXPECT_EQ(allowances->Take({{"10.0.0.1", 2}, {"10.0.0.2", 1}}), (std::vector<int>{1, 0}));
  // Asking for nothing is no failure; it answers an empty list.
  EXPECT_EQ(allowances->Take({}), std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(Stores, ScoreStoreOf,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         testing::KindName);

TEST(ScoreStore, RefusesAFileThatIsNoScoreDatabase) {
  TempDir dir;
  // The stream is a temporary, so the words are flushed and the file closed before Open looks at
  // it. SQLite reads a file's header on first use, not on opening, so the refusal needs a real
  // access.
  std::ofstream(dir.File("text.db")) << "this is not a database, just some words in a file";
  EXPECT_FALSE(ScoreStore::Open(dir.File("text.db")));
  // SQLite can create a missing file but not a missing folder.
  EXPECT_FALSE(ScoreStore::Open(dir.File("missing-folder/scores.db")));
}

TEST(ScoreStore, RefusesADatabaseItCannotReachOrThatALaterServerMade) {
  TempDir dir;
  std::vector<std::string> logged;
  const LogSink log = [&](const std::string& line) { logged.push_back(line); };
  // Nothing was made at this path, so connecting fails. This part needs no cluster and therefore
  // stands before the skip.
  EXPECT_FALSE(ScoreStore::Open(testing::PostgresUri(dir.File("no-cluster"), "postgres"), log));
  EXPECT_FALSE(logged.empty()) << "the log says why";

  testing::PostgresDatabase database;
  if (!database.Made()) GTEST_SKIP() << testing::kNoCluster;
  // This store is gone by the end of the line, but it leaves the schema_version table that the
  // next statement changes.
  ASSERT_TRUE(ScoreStore::Open(database.Uri()));
  ASSERT_TRUE(testing::RunSql(database.Uri(), "UPDATE schema_version SET version = 99"));
  EXPECT_FALSE(ScoreStore::Open(database.Uri()));
}

TEST(ScoreStore, BringsTheFirstVersionsPostgresTablesUpToDateKeepingTheirRows) {
  testing::PostgresDatabase database;
  if (!database.Made()) GTEST_SKIP() << testing::kNoCluster;
  // The tables as the first version of the server left them, with two submissions and an
  // allowance in them.
  ASSERT_TRUE(testing::RunSql(
      database.Uri(),
      "CREATE TABLE schema_version (version integer NOT NULL);"
      "INSERT INTO schema_version VALUES (1);"
      "CREATE TABLE submissions (id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
      " game text NOT NULL, name text NOT NULL, score integer NOT NULL,"
      " submitted_at bigint NOT NULL);"
      "CREATE INDEX submissions_by_rank ON submissions (game, score DESC, id DESC);"
      "CREATE UNLOGGED TABLE allowances (address text PRIMARY KEY,"
      " tokens double precision NOT NULL, updated timestamptz NOT NULL);"
      "CREATE FUNCTION take_allowances(addresses text[], wanted integer[],"
      " per_minute double precision) RETURNS SETOF integer LANGUAGE sql AS 'SELECT 0';"
      "INSERT INTO submissions (game, name, score, submitted_at)"
      " VALUES ('Zintaro', 'OLD', 500, 1), ('Zintaro', 'OLDER', 900, 1);"
      "INSERT INTO allowances VALUES ('10.0.0.1', 1, now())"));
  // Open itself does the upgrade. The old take_allowances made above answers a single 0 whatever
  // is asked, so the grants expected at the end can come only if that function is no longer the
  // one in use.
  const std::unique_ptr<ScoreStore> store = ScoreStore::Open(database.Uri());
  ASSERT_TRUE(store);
  EXPECT_EQ(testing::QueryColumn(database.Uri(), "SELECT version FROM schema_version"),
            std::vector<std::string>{"2"});
  EXPECT_EQ(store->Best("Zintaro"), (std::vector<ScoreEntry>{{900, "OLDER"}, {500, "OLD"}}));
  // A new row must go in beside the two old ones, giving a count of 3, so the upgraded tables are
  // shown to take writes as well as reads.
  ASSERT_TRUE(store->Submit("Zintaro", "NEW", 700, 2));
  EXPECT_EQ(store->Count("Zintaro"), 3);
  // The address keeps what it had left, one of three, and refills from there.
  EXPECT_EQ(store->OpenAllowances(3)->Take({{"10.0.0.1", 3}, {"10.0.0.2", 1}}),
            (std::vector<int>{1, 1}));
}

TEST(ScoreStore, TellsAPostgresUriFromAFile) {
  EXPECT_TRUE(ScoreStore::IsPostgresUri("postgresql://scores@db.example/scores"));
  EXPECT_TRUE(ScoreStore::IsPostgresUri("postgres:///scores"));
  EXPECT_FALSE(ScoreStore::IsPostgresUri("scores.db"));
  // Only a scheme at the very start counts, so a leading "./" lets a file have a name that looks
  // like a URI.
  EXPECT_FALSE(ScoreStore::IsPostgresUri("./postgresql://x"));
}

}  // namespace
}  // namespace zintaro::server
