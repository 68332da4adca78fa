// Request validation and reply text of the score server.
#include "score_service.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

namespace zintaro::server {

namespace {

// Turns a request's decoded parameters into a verdict, and a score table into the text of a reply.
// ReadQuery looks at repeated fields, then the game, then the submission's own fields, and stops
// at the first reason to refuse, which Refuse packs into a status and a text. A query without
// submission fields comes back as a fetch. FormatReply is the other half and applies the same name
// rule, IsValidName, to what it sends. The functions keep no state between calls.
constexpr std::string_view kDefaultName = "AAAAAAAAAAAAAAA";
constexpr size_t kMaxNameLength = 15;
constexpr size_t kMaxGameLength = 64;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

// A decimal number in the plain form the game prints: an optional minus sign when allowed,
// then digits only. No spaces, no plus sign, no hexadecimal.
std::optional<int64_t> ParseDecimal(std::string_view text, bool allowMinus) {
  // Eleven characters hold the longest 32-bit number, -2147483648, and a number of that length
  // fits an int64_t, so the parse below cannot overflow. Leading zeros count towards the eleven.
  if (text.empty() || text.size() > 11) return std::nullopt;
  // Where a minus sign is not allowed it stays among the digits, and the digit test below refuses
  // it.
  const size_t digitsFrom = (allowMinus && text.front() == '-') ? 1 : 0;
  if (digitsFrom == text.size()) return std::nullopt;
  if (!std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digitsFrom), text.end(), IsDigit)) {
    return std::nullopt;
  }
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

QueryVerdict Refuse(int status, std::string reason) {
  QueryVerdict verdict;
  verdict.status = status;
  verdict.reason = std::move(reason);
  return verdict;
}

}  // namespace

bool IsValidName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxNameLength &&
         std::all_of(name.begin(), name.end(), [](char c) { return IsCapital(c) || IsDigit(c); });
}

bool IsValidGameIdentifier(std::string_view game) {
  return !game.empty() && game.size() <= kMaxGameLength &&
         std::all_of(game.begin(), game.end(), [](char c) {
           return IsCapital(c) || IsDigit(c) || (c >= 'a' && c <= 'z') || c == '_' || c == '-';
         });
}

bool IsSubmission(const QueryParams& params) {
  return params.count("init") > 0 || params.count("score") > 0 || params.count("special") > 0;
}

QueryVerdict ReadQuery(const QueryParams& params, const ServiceSettings& settings) {
  // A field given twice could mean different things to different readers; take neither.
  for (const char* key : {"game", "init", "score", "special"}) {
    if (params.count(key) > 1) return Refuse(400, std::string("repeated ") + key);
  }

  const auto game = params.find("game");
  if (game == params.end()) return Refuse(400, "missing game");
  if (std::find(settings.games.begin(), settings.games.end(), game->second) ==
      settings.games.end()) {
    return Refuse(404, "unknown game");
  }

  QueryVerdict verdict;
  verdict.query.game = game->second;
  if (!IsSubmission(params)) return verdict;

  const auto name = params.find("init");
  const auto score = params.find("score");
  const auto special = params.find("special");
  // One submission field is enough to get here, so a request with init alone is refused for its
  // missing score instead of being answered as a fetch.
  if (name == params.end()) return Refuse(400, "missing init");
  if (score == params.end()) return Refuse(400, "missing score");
  if (special == params.end()) return Refuse(400, "missing special");

  if (!IsValidName(name->second)) return Refuse(400, "bad name");

  const std::optional<int64_t> scoreValue = ParseDecimal(score->second, false);
  // Zero is refused too; the upper bound makes the cast to int32_t below exact.
  if (!scoreValue || *scoreValue < 1 || *scoreValue > std::numeric_limits<int32_t>::max()) {
    return Refuse(400, "bad score");
  }
  const std::optional<int64_t> checkValue = ParseDecimal(special->second, true);
  if (!checkValue || *checkValue < std::numeric_limits<int32_t>::min() ||
      *checkValue > std::numeric_limits<int32_t>::max()) {
    return Refuse(400, "bad special");
  }
  const auto scoreInt = static_cast<int32_t>(*scoreValue);
  // The check value is worked out again from the score and the server's two settings, and special
  // has to equal it.
  if (static_cast<int32_t>(*checkValue) !=
      SubmissionCheckValue(scoreInt, settings.checkMultiplier, settings.checkAddend)) {
    return Refuse(403, "special does not match the score");
  }
  if (scoreInt > settings.highestScore) return Refuse(403, "score beyond any game");

  // The kind leaves its default, Fetch, once all the checks have passed, so a refusal carries no
  // submission.
  verdict.query.kind = QueryKind::Submit;
  verdict.query.name = name->second;
  verdict.query.score = scoreInt;
  return verdict;
}

std::string FormatReply(const std::vector<ScoreEntry>& bestFirst) {
  std::string reply;
  // With ten places and three entries, places 9 to 3 go out as score 0 with the default name, then
  // come the third, the second and the best.
  for (int place = kTableSize - 1; place >= 0; --place) {
    const bool filled = place < static_cast<int>(bestFirst.size());
    const int32_t score = filled ? bestFirst[static_cast<size_t>(place)].score : 0;
    std::string_view name = filled ? std::string_view(bestFirst[static_cast<size_t>(place)].name)
                                   : kDefaultName;
    // A name with white space in it would shift every pair after it in the game's reading.
    if (!IsValidName(name)) name = kDefaultName;
    reply += std::to_string(score);
    reply += ' ';
    reply += name;
    // The whole table is one line: the newline follows the best entry alone.
    reply += place == 0 ? '\n' : ' ';
  }
  return reply;
}

}  // namespace zintaro::server
