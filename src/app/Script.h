// Headless scripts: a seed, a length and timed actions, read from JSON and checked.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace skerry_app {

// The longest run a script or the command line may ask for, and the latest time anything may be asked
// for: a day, far beyond any test or tool (a bot's game is given up after 15 minutes), and few enough
// steps (2.6 million) that a run given a wrong number still ends.
inline constexpr double k_MaxRunSeconds = 24 * 60 * 60;
// A scripted drag's "frames" lie from 1 to this (20 s); a "place" with none given takes k_PlaceFrames.
inline constexpr int k_MaxDragFrames = 600;
inline constexpr int k_PlaceFrames = 8;

// One action: {"at": seconds, "<kind>": payload}. `At` is real application time since the start.
struct ScriptAction {
    double At = 0;
    std::string Kind;
    nlohmann::json Payload;
    int Index = 0;  // position in the file, for messages
};

struct Script {
    std::optional<uint64_t> Seed;
    std::optional<double> Seconds;
    // How the run starts, as the command line's options of the same names would start it (a recorded
    // window run's start, for one); the command line wins: its --island or --map replaces both of these.
    std::optional<int> Island;
    std::string Map;
    std::optional<bool> Fullscreen;
    bool DisableMusic = false;
    bool DisableSfx = false;
    // Stored settings a run whose settings are in memory starts from, in name order.
    std::vector<std::pair<std::string, int>> Settings;
    std::vector<ScriptAction> Actions;  // sorted by At; ties keep file order
};

// Checks a payload of one kind of action; returns an empty string or the reason it is wrong.
using ActionValidator = std::function<std::string(const nlohmann::json& payload)>;

// Reads and checks `file`. `kinds` maps each known action kind to its validator. On failure returns
// false with `error` naming the file, the field (e.g. "actions[2].at") and the reason. "seconds" and
// every "at" lie from 0 to k_MaxRunSeconds; two snapshots may not share a name (the report would keep
// only one); "island" and "map" are checked as the command line checks them, and are not both given.
bool LoadScript(const std::string& file, const std::map<std::string, ActionValidator>& kinds, Script& out,
                std::string& error);
// The same for script text already in memory (`name` is used in messages).
bool ParseScript(const std::string& name, const std::string& text,
                 const std::map<std::string, ActionValidator>& kinds, Script& out, std::string& error);

}  // namespace skerry_app
