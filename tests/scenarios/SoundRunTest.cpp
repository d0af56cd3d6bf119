// A whole bot game through the real sound manager: every kind of event is heard, within the limits.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "managers/SoundManager.h"
#include "support/EngineFixture.h"
#include "support/RunProgram.h"

#include <nlohmann/json.hpp>

using skerry_test::ReadAll;
using skerry_test::RunSkerry;
using skerry_test::TempDir;

namespace {

nlohmann::json RunGame(const std::string& args, const std::string& script = "") {
    TempDir dir;
    const auto out = dir.Path() / "report.json";
    std::string scriptArg;
    if (!script.empty()) {
        std::ofstream(dir.Path() / "script.json") << script;
        scriptArg = " --script " + (dir.Path() / "script.json").string();
    }
    // On OpenAL's null device: every voice is a real OpenAL source, heard by nobody.
    const auto run =
        RunSkerry("--headless " + args + scriptArg + " --out " + out.string(), {}, "env ALSOFT_DRIVERS=null");
    EXPECT_EQ(run.status, 0) << run.output;
    return nlohmann::json::parse(ReadAll(out));
}

// The sounds are the manager's own record: it logs a sound when it starts one of its sources, never
// for a request it drops. A minute of the bot's play, a whole
// won game with the chest and the boss, and a drop where the piece does not fit.
TEST(SoundRunTest, EveryKindOfEventIsHeardWithinTheLimits) {
    struct Case {
        const char* args;
        const char* script;
        size_t distinct;  // at least this many clips
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"--autoplay --seed 1 --seconds 60",
         "",
         10,
         {"plop1", "swoop", "Melee_Hit", "Bow_Shot", "Arrow_Hit", "Death_Enemy", "Death_Player", "Coin",
          "Reveal", "Land_Drop", "Merge", "Clone"}},
        {"--autoplay --seed 7", "", 12, {"Level_Up", "Chest_Open", "Boss_Wake", "victory"}},
        {"",
         R"({"seed": 3, "seconds": 5.5, "actions": [{"at": 4.6, "place": {"slot": "A", "tile": [3, 3]}}]})",
         1,
         {"Drop_Refused"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.args) + c.script);
        const nlohmann::json report = RunGame(c.args, c.script);
        std::set<std::string> names;
        std::map<std::string, int> plays;
        std::map<std::pair<double, std::string>, int> perFrame;
        std::map<std::string, int> events;
        for (const auto& e : report["events"]) {
            const std::string kind = e["kind"];
            ++events[kind];
            if (kind != "sound") continue;
            const std::string name = e["name"];
            names.insert(name);
            ++plays[name];
            const std::pair<double, std::string> frame{e["t"].get<double>(), name};
            EXPECT_EQ(++perFrame[frame], 1) << e.dump();
            EXPECT_GT(e["volume"].get<double>(), 0.0) << e.dump();
            EXPECT_LE(e["volume"].get<double>(), 1.0) << e.dump();
        }
        EXPECT_GE(names.size(), c.distinct) << nlohmann::json(names).dump();
        for (const std::string& name : c.heard)
            EXPECT_TRUE(names.count(name))
                << name << " never sounded; heard " << nlohmann::json(names).dump();
        // A crowd is heard as often as the cap lets it, never more often than it happens.
        EXPECT_LE(plays["Death_Enemy"] + plays["Death_Player"], events["death"]);
        EXPECT_LE(plays["Coin"], events["coin"]);
        EXPECT_LE(plays["Level_Up"], events["levelUp"]);
    }
}

// The hits of a fight wander in pitch, a little, and never far from the caller's pitch.
TEST(SoundRunTest, ACrowdOfOneSoundWandersSlightlyInPitch) {
    const nlohmann::json report = RunGame("--autoplay --seed 1 --seconds 60");
    std::set<double> pitches;
    for (const auto& e : report["events"]) {
        if (e["kind"] != "sound" || e["name"] != "Melee_Hit") continue;
        const double pitch = e["pitch"].get<double>();
        EXPECT_NEAR(pitch, 1.0, skerry::SoundManager::k_PitchSpread + 1e-6) << e.dump();
        pitches.insert(pitch);
    }
    EXPECT_GE(pitches.size(), 5u);
}

}  // namespace
