// What the score server accepts and what it answers: request validation and reply text.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/levels.h"
#include "net/check_value.h"
#include "score_entry.h"

namespace zintaro::server {

struct ServiceSettings {
  std::vector<std::string> games;  // game identifiers the server keeps tables for
  int32_t checkMultiplier = 0;
  int32_t checkAddend = 0;
  // Scores above this are refused: no game can make them, whatever their check value says.
  int32_t highestScore = MostPointsInAGame();
};

enum class QueryKind { Fetch, Submit };

struct ScoreQuery {
  QueryKind kind = QueryKind::Fetch;
  std::string game;
  std::string name;  // submissions only
  int32_t score = 0; // submissions only
};

struct QueryVerdict {
  int status = 200;    // 200 for a good query, else the 4xx status to answer with
  std::string reason;  // a short text for a refusal
  ScoreQuery query;
};

// Decoded query parameters, as the HTTP layer hands them over.
using QueryParams = std::multimap<std::string, std::string>;

// A name the game's name entry can produce: 1 to 15 capital letters and digits.
bool IsValidName(std::string_view name);

// A game identifier fit to be a setting: 1 to 64 letters, digits, '_' or '-'.
bool IsValidGameIdentifier(std::string_view game);

// True when the request carries any of the submission's fields, good or bad.
bool IsSubmission(const QueryParams& params);

QueryVerdict ReadQuery(const QueryParams& params, const ServiceSettings& settings);

// The ten places worst first, so that the game, which fills its table from the tenth place up,
// ends best first. Places the table has not filled yet are sent as the game's default entry.
std::string FormatReply(const std::vector<ScoreEntry>& bestFirst);

}  // namespace zintaro::server
