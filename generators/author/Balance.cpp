// Tallying bot games on one map for a designer.
#include "Balance.h"

#include "game/MapRules.h"
#include "util/WinRate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace skerry_author {

namespace {

// Turns the reports of many bot games on one map into figures for each island, and those figures
// into a text table. IslandsOf fixes the order of the islands, and that index is shared by
// Reached, LostAt and the table's rows, so one and the same vector has to go to TallyGame and
// BalanceTable. TallyGame adds one report to the tally per call, and BalanceTable only reads the
// result. Cells of the 6 by 9 grid are numbered y * k_W + x, which matches the 54 entries of
// PlacedOn.
constexpr int k_W = 6;
constexpr int k_H = 9;

// The number is padded to five characters so that table columns line up: 3 of 8 gives " 37.5 %".
// With no games it gives 0.0 instead of dividing by zero.
std::string Percent(int n, int of) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%5.1f %%", of > 0 ? 100.0 * n / of : 0.0);
    return buf;
}

}  // namespace

std::vector<Island> IslandsOf(const skerry::MapTemplate& map) {
    std::vector<Island> out;
    for (std::vector<engine::Vec2i>& cells : skerry::HiddenIslands(map)) {
        Island island;
        island.Cells = std::move(cells);
        int skulls = 0;
        std::vector<std::string> holds;
        for (engine::Vec2i c : island.Cells) {
            const auto& t = map.At(c.X, c.Y);
            switch (t.Contents) {
                case skerry::TileContents::enemies:
                    // A difficulty of d counts as d + 1 skulls, held between 0 and 5, so tiles of
                    // difficulty 0 and 2 add 1 + 3 = 4.
                    skulls += std::clamp(t.Difficulty + 1, 0, 5);
                    break;
                case skerry::TileContents::reward:
                    holds.push_back("chest");
                    break;
                case skerry::TileContents::boss:
                    holds.push_back("boss");
                    break;
                case skerry::TileContents::exit_l:
                case skerry::TileContents::exit_r:
                    // An exit may take a left and a right tile, so it is listed once per island.
                    // Chests and bosses are listed per tile: two chests read "chest, chest".
                    if (std::find(holds.begin(), holds.end(), "exit") == holds.end()) holds.push_back("exit");
                    break;
                default:
                    break;
            }
        }
        // Skulls are summed over the whole island and come last, as in "chest, 3 skulls".
        if (skulls > 0) holds.push_back(std::to_string(skulls) + (skulls == 1 ? " skull" : " skulls"));
        for (const std::string& h : holds) island.Holds += (island.Holds.empty() ? "" : ", ") + h;
        if (island.Holds.empty()) island.Holds = "nothing";
        out.push_back(island);
    }
    return out;
}

void TallyGame(const skerry::MapTemplate& map, const std::vector<Island>& islands,
               const nlohmann::json& report, BalanceTally& tally) {
    // The first call sizes the counters to the islands. Later calls with the same islands leave
    // the counts as they are.
    tally.Reached.resize(islands.size());
    tally.LostAt.resize(islands.size());
    std::array<int, k_W * k_H> islandAt;
    // -1 marks a cell that belongs to no island.
    islandAt.fill(-1);
    for (size_t i = 0; i < islands.size(); ++i)
        for (engine::Vec2i c : islands[i].Cells) islandAt[c.Y * k_W + c.X] = static_cast<int>(i);
    // An event without coordinates, or with ones off the grid, gives -1. Cell (2, 3) looks up
    // entry 3 * 6 + 2 = 20.
    auto islandOf = [&](const nlohmann::json& e) {
        int x = e.value("x", -1), y = e.value("y", -1);
        return x >= 0 && y >= 0 && x < k_W && y < k_H ? islandAt[y * k_W + x] : -1;
    };

    ++tally.Games;
    // Stays empty until a panel event comes, which tells an undecided game from a lost one.
    std::optional<bool> win;
    // Flags for this game alone, so an island revealed by several events still counts once in
    // Reached.
    std::vector<bool> reached(islands.size(), false);
    int lastFight = -1;
    std::string deadEnd;
    for (const auto& e : report.value("events", nlohmann::json::array())) {
        const std::string kind = e.value("kind", "");
        if (kind == "place" && e.value("ok", false)) ++tally.Placements;
        if (kind == "reveal")
            if (int n = islandOf(e); n >= 0) reached[static_cast<size_t>(n)] = true;
        if (kind == "act" && (e.value("contents", "") == "enemies" || e.value("contents", "") == "boss"))
            lastFight = islandOf(e);
        // The fallback text keeps deadEnd non-empty when the event gives no reason, since an empty
        // string below means that no dead end was met.
        if (kind == "deadEnd") deadEnd = e.value("reason", "no move left");
        // The first panel decides the game; later ones are ignored.
        if (kind == "panel" && !win) win = e.value("win", false);
    }
    for (size_t i = 0; i < reached.size(); ++i) tally.Reached[i] += reached[i] ? 1 : 0;
    for (const auto& t : report["final"].value("tiles", nlohmann::json::array())) {
        int x = t.value("x", -1), y = t.value("y", -1);
        if (x < 0 || y < 0 || x >= k_W || y >= k_H) continue;
        if (t.value("type", "") == "land" && map.At(x, y).Type == skerry::TileType::empty)
            ++tally.PlacedOn[static_cast<size_t>(y * k_W + x)];
    }
    // Exactly one branch counts each game, so the wins, the undecided, the dead ends, LostAt and
    // LostElsewhere add up to Games. A dead end is tested before the last fight and so takes the
    // blame when a lost game had both.
    if (!win) {
        ++tally.Stuck;
    } else if (*win) {
        ++tally.Wins;
    } else if (!deadEnd.empty()) {
        ++tally.DeadEnds[deadEnd];
    } else if (lastFight >= 0) {
        ++tally.LostAt[static_cast<size_t>(lastFight)];
    } else {
        ++tally.LostElsewhere;
    }
}

std::string BalanceTable(const std::string& map, const std::vector<Island>& islands,
                         const BalanceTally& tally) {
    std::string out = map + ", " + std::to_string(tally.Games) + " games\n";
    char line[160];
    std::snprintf(line, sizeof line, "  %-7s %-10s %-22s %9s %10s\n", "island", "at", "holds", "reached",
                  "lost here");
    out += line;
    for (size_t i = 0; i < islands.size(); ++i) {
        // Letters start again after 26 islands: index 26 is A once more.
        std::string name(1, static_cast<char>('A' + i % 26));
        std::snprintf(line, sizeof line, "  %-7s %-10s %-22s %9s %10d\n", name.c_str(),
                      skerry::CellName(islands[i].Cells.front()).c_str(), islands[i].Holds.c_str(),
                      Percent(tally.Reached[i], tally.Games).c_str(), tally.LostAt[i]);
        out += line;
    }
    for (const auto& [reason, n] : tally.DeadEnds)
        out += "  dead end \"" + reason + "\": " + std::to_string(n) + "\n";
    if (tally.LostElsewhere > 0) out += "  lost with no fight: " + std::to_string(tally.LostElsewhere) + "\n";
    if (tally.Stuck > 0) out += "  undecided: " + std::to_string(tally.Stuck) + "\n";
    // The interval comes back as fractions of 1, hence the factor of 100 below.
    auto [low, high] = skerry::WilsonInterval(tally.Wins, tally.Games);
    std::snprintf(line, sizeof line,
                  "  wins %d of %d: %.1f %% (95 %% interval %.1f to %.1f %%), %.2f pieces a game\n",
                  tally.Wins, tally.Games, tally.Games ? 100.0 * tally.Wins / tally.Games : 0.0, 100 * low,
                  100 * high, tally.Games ? static_cast<double>(tally.Placements) / tally.Games : 0.0);
    out += line;
    return out;
}

}  // namespace skerry_author
