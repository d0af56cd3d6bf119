// Batches of bot games: one process per game, spread over the cores, summed up in a table and JSON.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/Runner.h"
#include "engine/OutputFile.h"

namespace skerry_app {

// Plays `options.Games` games from seed `options.Seed` (default 1) upwards, `options.Jobs` at a time
// (default and most: the number of cores), each in a forked process with a settings folder of its own
// that is removed afterwards. Prints the table on stdout, a progress bar on stderr when it is a
// terminal, and writes the JSON to `options.Out` if set. Returns the exit status: 0, or 1 when a game
// could not be played or the JSON could not be written.
int RunBatch(const CommandLine& options);

// {"summary": {...}} of `games`, which are in seed order, played on `map` at the bot's `pace` (its
// "think" and "dragFrames").
nlohmann::json BatchSummary(const std::vector<GameResult>& games, const std::string& map,
                            const BotPace& pace);
// Hands `sink` the batch's JSON, `batch` (BatchSummary's) with the games added, piece by piece:
// {"games": [{"seed", "result", "win", "stuck", "seconds", "pieces", "coins", "troops", "lostAt",
//  "deadEnds", "placements"}, ...],
//  "summary": {...}}, games in seed order; the same results always give the same text.
bool WriteBatchJson(const std::vector<GameResult>& games, const nlohmann::json& batch,
                    const engine::ByteSink& sink, std::string& error);
// The summary as a table for people.
std::string BatchTable(const nlohmann::json& batch);

}  // namespace skerry_app
