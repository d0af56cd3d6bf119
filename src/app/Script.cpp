// Script reading and checking.
#include "app/Script.h"

#include <algorithm>
#include <map>

#include "app/CommandLine.h"
#include "engine/Assets.h"
#include "engine/DataReader.h"

namespace skerry_app {

namespace {
// The fields that say how the run starts.
bool ReadStart(const engine::DataField& doc, Script& out) {
    int island = 0;
    // Each optional field goes through a local and is stored only when the script gives it, so a
    // field left out keeps whatever `out` held and stays distinct from one given as 0 or false.
    if (doc["island"].Exists()) {
        if (!doc["island"].Read(island, 1, 1000, "must be a whole number from 1 to 1000")) return false;
        out.Island = island;
    }
    if (doc["map"].Exists()) {
        // As --map: a map the run lists or a map file's path, settled once the assets are found.
        if (!doc["map"].ReadName(out.Map, "must be a map's name (Map/Map) or a map file's path"))
            return false;
        // The island is read before the map so that this check can see it; the order of the two
        // fields in the script does not matter.
        if (out.Island) return doc["map"].Fail("cannot be given with \"island\": the island decides the map");
    }
    bool full = false;
    if (doc["fullscreen"].Exists()) {
        if (!doc["fullscreen"].Read(full)) return false;
        out.Fullscreen = full;
    }
    if (!doc["disableMusic"].ReadOptional(out.DisableMusic)) return false;
    if (!doc["disableSfx"].ReadOptional(out.DisableSfx)) return false;
    const engine::DataField settings = doc["settings"];
    if (settings.Exists() && !settings.IsObject())
        return settings.Fail("must be an object of whole numbers by name, as the settings file holds them");
    for (const engine::DataField& value : settings.Members()) {
        int v = 0;
        if (value.Key().empty()) return value.Fail("a setting needs a name");
        if (!value.Read(v)) return false;
        out.Settings.emplace_back(value.Key(), v);
    }
    // Puts the settings in order of name, whatever order the script listed them in.
    std::sort(out.Settings.begin(), out.Settings.end());
    return true;
}
}  // namespace

bool LoadScript(const std::string& file, const std::map<std::string, ActionValidator>& kinds, Script& out,
                std::string& error) {
    std::string text;
    // The `&&` stops at a file that cannot be read, so no parse runs on missing text; the path
    // doubles as the script's name for the parser.
    return engine::Assets::ReadText(file, text, error) && ParseScript(file, text, kinds, out, error);
}

// Fills `out` as it goes and appends to its lists without clearing them: pass a fresh Script, and
// drop it when this returns false, as it may be half filled. Payloads are checked here against
// `kinds`, so a bad action fails the load and not the run.
bool ParseScript(const std::string& name, const std::string& text,
                 const std::map<std::string, ActionValidator>& kinds, Script& out, std::string& error) {
    engine::DataReader reader(name, error);
    const engine::DataField doc = reader.ParseObject(text);
    if (!reader.Ok()) return false;
    // A new top-level field has to be added to this list as well as read below, or scripts that
    // use it are refused.
    if (!doc.OnlyFields({"seed", "seconds", "island", "map", "fullscreen", "disableMusic", "disableSfx",
                         "settings", "actions"}))
        return false;
    uint64_t seed = 0;
    if (doc["seed"].Exists()) {
        if (!doc["seed"].Read(seed, "must be a whole number >= 0")) return false;
        out.Seed = seed;
    }
    double seconds = 0;
    if (doc["seconds"].Exists()) {
        // The message spells out the limit, as `atWhy` does below; a change of k_MaxRunSeconds
        // needs both texts changed.
        if (!doc["seconds"].Read(seconds, 0.0, k_MaxRunSeconds,
                                 "must be a number of seconds from 0 to 86400"))
            return false;
        out.Seconds = seconds;
    }
    if (!ReadStart(doc, out)) return false;
    const engine::DataField actions = doc["actions"];
    std::map<std::string, size_t> snapshots;  // each name, with the action that took it
    if (actions.Exists() && !actions.IsArray()) return actions.Fail("must be a list");
    for (size_t i = 0; i < actions.Size(); ++i) {
        const engine::DataField a = actions[i];
        if (!a.IsObject()) return a.Fail("must be an object");
        const std::string atWhy = "must be a number of seconds from 0 to 86400";
        ScriptAction action;
        if (!a["at"].Exists()) return a["at"].Fail(atWhy);
        if (!a["at"].Read(action.At, 0.0, k_MaxRunSeconds, atWhy)) return false;
        // The position in the script's own list, kept because the sort at the end moves the
        // actions.
        action.Index = static_cast<int>(i);
        for (const engine::DataField& field : a.Members()) {
            const std::string& key = field.Key();
            if (key == "at") continue;
            // `Kind` is set only once a member has passed its check, so a non-empty one here means
            // a second action beside "at".
            if (!action.Kind.empty())
                return a.Fail("has two actions (\"" + action.Kind + "\" and \"" + key + "\")");
            auto kind = kinds.find(key);
            if (kind == kinds.end()) {
                std::string known;
                for (auto& [k, v] : kinds) known += (known.empty() ? "" : ", ") + k;
                return field.Fail("unknown action (known: " + known + ")");
            }
            // A validator answers with the reason for refusal, or an empty string when the payload
            // is good.
            if (std::string why = kind->second(field.Json()); !why.empty()) return field.Fail(why);
            action.Kind = key;
            action.Payload = field.Json();
        }
        if (action.Kind.empty()) return a.Fail("names no action");
        if (action.Kind == "snapshot" && action.Payload.is_string()) {
            // `emplace` leaves an existing entry alone, so `taken` is the first user of the name:
            // if actions[0] and actions[2] both take "end", the error falls on actions[2] and
            // names actions[0].
            auto [taken, fresh] = snapshots.emplace(action.Payload.get<std::string>(), i);
            if (!fresh)
                return a["snapshot"].Fail("\"" + taken->first + "\" is already the name of actions[" +
                                          std::to_string(taken->second) + "]'s snapshot");
        }
        out.Actions.push_back(std::move(action));
    }
    // The sort must be stable so that actions due at the same time keep the script's order: times
    // 2, 1, 2 come out as actions 1, 0, 2.
    std::stable_sort(out.Actions.begin(), out.Actions.end(),
                     [](const ScriptAction& a, const ScriptAction& b) { return a.At < b.At; });
    return true;
}

}  // namespace skerry_app
