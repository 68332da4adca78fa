// Request validation and the reply text, alone.
#include "score_service.h"

#include <gtest/gtest.h>

#include <limits>

#include "loopback_server.h"

namespace zintaro::server {
namespace {

using testing::ReadLikeTheGame;

// The check value is score times multiplier plus addend, kept to 32 bits and read as signed. For
// 300000 that is 14481287655; taking away three times 2^32 leaves 1596385767. Client and server
// must wrap alike, or honest large scores would be refused.
TEST(CheckValue, WrapsLikeSigned32BitArithmetic) {
  struct Case {
    int32_t score, multiplier, addend, expected;
  };
  const Case cases[] = {
      {100, 7919, 104729, 896629},
      {2147483647, 7919, 104729, -2147386838},
      {300000, 48271, -12345, 1596385767},
      {1, -1, 0, -1},
      {2147483647, 2, 2, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SubmissionCheckValue(c.score, c.multiplier, c.addend), c.expected) << c.score;
  }
}

// The score ceiling is raised to the largest 32-bit value, so the tests of number parsing and
// wrapping are not cut short by the default limit. With these constants a score of 100 has the
// check value 100 * 7919 + 104729 = 896629.
ServiceSettings Settings() {
  ServiceSettings settings;
  settings.games = {"Zintaro", "Other"};
  settings.checkMultiplier = 7919;
  settings.checkAddend = 104729;
  settings.highestScore = std::numeric_limits<int32_t>::max();
  return settings;
}

TEST(ReadQuery, TakesAFetchAndAGoodSubmission) {
  // With only a game given, the query counts as a fetch.
  const QueryVerdict fetch = ReadQuery({{"game", "Other"}}, Settings());
  EXPECT_EQ(fetch.status, 200);
  EXPECT_EQ(fetch.query.kind, QueryKind::Fetch);
  EXPECT_EQ(fetch.query.game, "Other");

  // The extra "OK" parameter is not one the service uses, and it must not spoil a good submission.
  const QueryVerdict submit = ReadQuery(
      {{"game", "Zintaro"}, {"init", "ANN7"}, {"score", "100"}, {"special", "896629"}, {"OK", ""}},
      Settings());
  EXPECT_EQ(submit.status, 200);
  EXPECT_EQ(submit.query.kind, QueryKind::Submit);
  EXPECT_EQ(submit.query.name, "ANN7");
  EXPECT_EQ(submit.query.score, 100);

  // The largest score, whose check value wraps round to a negative number.
  const QueryVerdict largest = ReadQuery({{"game", "Zintaro"},
                                          {"init", "ABCDEFGHIJKLMNO"},
                                          {"score", "2147483647"},
                                          {"special", "-2147386838"}},
                                         Settings());
  EXPECT_EQ(largest.status, 200);
  EXPECT_EQ(largest.query.score, 2147483647);
}

// Most cases spoil one part of a good submission. The status tells the kinds apart: 400 for a
// missing, repeated or malformed value, 404 for a game not served, 403 for a well-formed score
// whose check value does not match.
TEST(ReadQuery, RefusesWhatTheGameWouldNeverSend) {
  struct Case {
    const char* what;
    QueryParams params;
    int status;
  };
  // Takes the numbers as text, so that forms an integer could not hold, such as "0x64" or "+100",
  // reach the parser unchanged.
  const auto submission = [](std::string name, std::string score, std::string special) {
    return QueryParams{{"game", "Zintaro"}, {"init", name}, {"score", score}, {"special", special}};
  };
  // The out-of-range scores carry matching check values, so they are refused for the score alone:
  // 0 gives 104729, -5 gives 65134, and 2147483648 wrapped gives -2147378919. The name with a zero
  // byte is built with its length, since it would otherwise end at that byte.
  const Case cases[] = {
      {"no game", {}, 400},
      {"unknown game", {{"game", "zintaro"}}, 404},
      {"game twice", {{"game", "Zintaro"}, {"game", "Other"}}, 400},
      {"wrong check value", submission("ANN", "100", "896630"), 403},
      {"check value of another score", submission("ANN", "101", "896629"), 403},
      {"lower-case name", submission("Ann", "100", "896629"), 400},
      {"empty name", submission("", "100", "896629"), 400},
      {"16 characters", submission("ABCDEFGHIJKLMNOP", "100", "896629"), 400},
      {"space in name", submission("AN N", "100", "896629"), 400},
      {"zero byte in name", submission(std::string("AN\0N", 4), "100", "896629"), 400},
      {"zero score", submission("ANN", "0", "104729"), 400},
      {"negative score", submission("ANN", "-5", "65134"), 400},
      {"score over 32 bits", submission("ANN", "2147483648", "-2147378919"), 400},
      {"hexadecimal score", submission("ANN", "0x64", "896629"), 400},
      {"score with a plus", submission("ANN", "+100", "896629"), 400},
      {"score with a space", submission("ANN", " 100", "896629"), 400},
      {"check value over 32 bits", submission("ANN", "100", "4295864925"), 400},
      {"check value not a number", submission("ANN", "100", "-"), 400},
      {"missing init", {{"game", "Zintaro"}, {"score", "100"}, {"special", "896629"}}, 400},
      {"missing score", {{"game", "Zintaro"}, {"init", "ANN"}, {"special", "896629"}}, 400},
      {"missing special", {{"game", "Zintaro"}, {"init", "ANN"}, {"score", "100"}}, 400},
      {"score twice",
       {{"game", "Zintaro"}, {"init", "ANN"}, {"score", "100"}, {"score", "5"}, {"special", "896629"}},
       400},
  };
  for (const Case& c : cases) {
    const QueryVerdict verdict = ReadQuery(c.params, Settings());
    EXPECT_EQ(verdict.status, c.status) << c.what;
    EXPECT_FALSE(verdict.reason.empty()) << c.what;
  }
}

// The check value is computed afresh for each score, so the ceiling alone decides. The ceiling
// itself is allowed and one point more is not, with 403 because the number is well formed.
TEST(ReadQuery, RefusesScoresNoGameCanMake) {
  ServiceSettings settings = Settings();
  settings.highestScore = MostPointsInAGame();
  const auto submit = [&](int32_t score) {
    return ReadQuery({{"game", "Zintaro"},
                      {"init", "ANN"},
                      {"score", std::to_string(score)},
                      {"special", std::to_string(SubmissionCheckValue(score, 7919, 104729))}},
                     settings);
  };
  EXPECT_EQ(submit(settings.highestScore).status, 200);
  const QueryVerdict above = submit(settings.highestScore + 1);
  EXPECT_EQ(above.status, 403);
  EXPECT_FALSE(above.reason.empty());
}

TEST(MostPointsInAGame, IsEveryBoardTakenAsOneGroupWithItsColoursAndBonus) {
  // Worked out by hand over the 33 levels: the first is 5 by 6 blocks of three colours with a
  // bonus of 10 (478 points), the last 22 by 25 blocks of seven with a bonus of 100.
  EXPECT_EQ(MostPointsInAGame(), 1207338);
  // Looks at default-constructed settings, since Settings() above replaces this limit.
  EXPECT_EQ(ServiceSettings{}.highestScore, MostPointsInAGame()) << "servers refuse by default";
}

// Three scores leave seven places to fill. The fillers go first and the scores follow from worst
// to best, because the reader puts the first pair into the tenth place and works upwards.
TEST(FormatReply, SendsTenPairsWorstFirstSoTheGameEndsBestFirst) {
  const std::vector<ScoreEntry> best = {{900, "ANN"}, {500, "BOB"}, {500, "CAT"}};
  const std::string reply = FormatReply(best);
  // A search from the end limited to position 0 matches only at the very start, so this tests the
  // prefix.
  EXPECT_EQ(reply.rfind("0 AAAAAAAAAAAAAAA ", 0), 0u);
  EXPECT_NE(reply.find("500 CAT 500 BOB 900 ANN\n"), std::string::npos);

  testing::GameTable expected = testing::DefaultGameTable();
  expected[0] = {900, "ANN"};
  expected[1] = {500, "BOB"};
  expected[2] = {500, "CAT"};
  // Every place is sent, so even a table the game had filled before is replaced whole.
  testing::GameTable before;
  // Fills the table with something a reply would not hold, so a place left unsent would still read
  // "OLD".
  before.fill(ScoreEntry{7, "OLD"});
  EXPECT_EQ(ReadLikeTheGame(reply, before), expected);
}

// A pair at its longest is ten digits, a space, fifteen letters and a separator, 27 bytes, so ten
// pairs take 270, well within the 1023 the game reads.
TEST(FormatReply, FitsTheGamesReadAtItsLongest) {
  const std::vector<ScoreEntry> best(10, ScoreEntry{2147483647, "ABCDEFGHIJKLMNO"});
  const std::string reply = FormatReply(best);
  EXPECT_LE(reply.size(), 1023u);
  testing::GameTable expected;
  expected.fill(ScoreEntry{2147483647, "ABCDEFGHIJKLMNO"});
  EXPECT_EQ(ReadLikeTheGame(reply), expected);
}

// The reader splits at white space. "TWO WORDS" would give the name "TWO" and then "WORDS" where a
// score is due, which ends the reading; after an empty name the next score would be taken as the
// name. The filler name keeps the pairs in step, and the score is kept.
TEST(FormatReply, ReplacesANameTheGameCouldNotReadBack) {
  const std::string reply = FormatReply({{300, "TWO WORDS"}, {200, ""}, {100, "FINE"}});
  testing::GameTable expected = testing::DefaultGameTable();
  expected[0] = {300, "AAAAAAAAAAAAAAA"};
  expected[1] = {200, "AAAAAAAAAAAAAAA"};
  expected[2] = {100, "FINE"};
  EXPECT_EQ(ReadLikeTheGame(reply), expected);
}

}  // namespace
}  // namespace zintaro::server
