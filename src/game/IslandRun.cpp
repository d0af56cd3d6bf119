// Reading the run of islands and answering which map and which strength each island plays.
#include "game/IslandRun.h"

#include <algorithm>

#include "engine/Assets.h"
#include "engine/DataReader.h"

namespace skerry {

// Inside the list the entry comes back as written, with no RaisePerRepeat added; past its end the
// count wraps onto the entries from RepeatFrom. Islands must not be empty and RepeatFrom must lie
// in 1 to its size, as FromJson ensures, or the wrap could divide by zero.
IslandRun::Entry IslandRun::At(int32_t mapCount) const {
    int64_t count = std::max<int64_t>(mapCount, 0);
    int64_t size = static_cast<int64_t>(Islands.size());
    if (count < size) return Islands[static_cast<size_t>(count)];
    int64_t from = RepeatFrom - 1;
    int64_t loop = size - from;
    // With 4 entries and RepeatFrom 2, loop is 3: count 4 gives beyond 0 and index 1, count 8
    // gives beyond 4 and index 1 + 4 % 3 = 2.
    int64_t beyond = count - size;
    Entry e = Islands[static_cast<size_t>(from + beyond % loop)];
    // The first repeat already counts as a round, hence the + 1: beyond 4 with loop 3 adds 2 ×
    // RaisePerRepeat. The sum is 64-bit so that a huge count cannot overflow before the cap.
    int64_t raise = e.Raise + (beyond / loop + 1) * RaisePerRepeat;
    e.Raise = static_cast<int>(std::min<int64_t>(raise, k_MaxRaise));
    return e;
}

int IslandRun::Difficulty(int difficulty, int raise) const {
    if (raise <= 0) return difficulty;
    int skulls = difficulty + 1;
    // With the default growth, 2 skulls and raise 3 give 2 + 3 / 2 = 3, while 3 skulls and raise 1
    // give 4. The division rounds down, so raise 1 leaves a small island unchanged.
    int grown = skulls <= Grow.SmallIsland ? std::min(skulls + raise / Grow.SmallEvery, Grow.SmallMostSkulls)
                                           : std::min(skulls + raise, Grow.MostSkulls);
    // An island drawn above its cap keeps its skulls: 4 skulls with MostSkulls 2 come out as 2
    // above, and the max restores 4, returned as difficulty 3.
    return std::max(grown, skulls) - 1;
}

// The index doubles as a count of maps won, so At(result) returns this same entry.
std::optional<int32_t> IslandRun::FirstIslandOf(const std::string& map) const {
    for (size_t i = 0; i < Islands.size(); ++i)
        if (Islands[i].Map == map) return static_cast<int32_t>(i);
    return std::nullopt;
}

std::vector<std::string> IslandRun::Maps() const {
    std::vector<std::string> out;
    for (const Entry& e : Islands)
        if (std::find(out.begin(), out.end(), e.Map) == out.end()) out.push_back(e.Map);
    return out;
}

std::shared_ptr<IslandRun> IslandRun::LoadAsset(engine::Assets& assets, const std::string& path,
                                                std::string& error) {
    std::filesystem::path file = assets.Resolve(path, {".json"}, error);
    std::string text;
    if (file.empty() || !engine::Assets::ReadText(file, text, error)) return nullptr;
    return FromJson(file.string(), text, error);
}

std::shared_ptr<IslandRun> IslandRun::FromJson(const std::string& file, const std::string& text,
                                               std::string& error) {
    engine::DataReader reader(file, error);
    engine::DataField doc = reader.ParseObject(text);
    if (!reader.Ok()) return nullptr;
    if (!doc.OnlyFields({"islands", "repeatFrom", "raisePerRepeat", "growth"},
                        "unknown field (islands, repeatFrom, raisePerRepeat or growth)"))
        return nullptr;
    auto run = std::make_shared<IslandRun>();
    engine::DataField islands = doc["islands"];
    if (!islands.Exists()) return islands.Fail("missing");
    if (!islands.IsArray() || islands.Size() == 0)
        return islands.Fail("must be a list of at least one island {\"map\": \"Map/NAME\"}");
    for (size_t i = 0; i < islands.Size(); ++i) {
        engine::DataField entry = islands[i];
        if (!entry.IsObject()) return entry.Fail("must be an object {\"map\": \"Map/NAME\", \"raise\": N}");
        if (!entry.OnlyFields({"map", "raise"}, "unknown field (map or raise)")) return nullptr;
        Entry e;
        if (!entry["map"].ReadName(e.Map, "must name a map template (\"Map/Map_Start\")")) return nullptr;
        if (!entry["raise"].ReadOptional(e.Raise, 0, k_MaxRaise)) return nullptr;
        run->Islands.push_back(e);
    }
    const int size = static_cast<int>(run->Islands.size());
    // Read after the list because its size is the upper limit; the range keeps the loop length in
    // At at 1 or more.
    if (!doc["repeatFrom"].ReadOptional(run->RepeatFrom, 1, size,
                                        "must be a whole number: the island the run goes round from",
                                        "must name a listed island, 1 to " + std::to_string(size)))
        return nullptr;
    if (!doc["raisePerRepeat"].ReadOptional(run->RaisePerRepeat, 0, k_MaxRaise)) return nullptr;
    engine::DataField growth = doc["growth"];
    if (growth.Exists()) {
        if (!growth.IsObject()) return growth.Fail("must be an object");
        if (!growth.OnlyFields({"mostSkulls", "smallIsland", "smallEvery", "smallMostSkulls"},
                               "unknown field (mostSkulls, smallIsland, smallEvery or smallMostSkulls)"))
            return nullptr;
        // Five skulls at most: an island names the kind of five enemies only.
        Growth& g = run->Grow;
        // smallEvery starts at 1 because Difficulty divides by it.
        if (!growth["mostSkulls"].ReadOptional(g.MostSkulls, 0, 5) ||
            !growth["smallIsland"].ReadOptional(g.SmallIsland, 0, 5) ||
            !growth["smallEvery"].ReadOptional(g.SmallEvery, 1, k_MaxRaise) ||
            !growth["smallMostSkulls"].ReadOptional(g.SmallMostSkulls, 0, 5))
            return nullptr;
    }
    return run;
}

}  // namespace skerry
