// Script reading and checking.
#include "app/Script.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace skerry_app {

bool LoadScript(const std::string& file, const std::map<std::string, ActionValidator>& kinds, Script& out,
                std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot be read";
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return ParseScript(file, buffer.str(), kinds, out, error);
}

bool ParseScript(const std::string& name, const std::string& text,
                 const std::map<std::string, ActionValidator>& kinds, Script& out, std::string& error) {
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    auto fail = [&](const std::string& field, const std::string& reason) {
        error = name + ": " + field + ": " + reason;
        return false;
    };
    if (doc.is_discarded()) return fail("(file)", "not valid JSON");
    if (!doc.is_object()) return fail("(file)", "must be a JSON object");
    for (auto& [key, value] : doc.items())
        if (key != "seed" && key != "seconds" && key != "actions") return fail(key, "unknown field");
    if (doc.contains("seed")) {
        const auto& s = doc["seed"];
        if (!s.is_number_unsigned() && !(s.is_number_integer() && s.get<long long>() >= 0))
            return fail("seed", "must be a whole number >= 0");
        out.Seed = s.get<uint64_t>();
    }
    if (doc.contains("seconds")) {
        const auto& s = doc["seconds"];
        if (!s.is_number() || !std::isfinite(s.get<double>()) || s.get<double>() < 0)
            return fail("seconds", "must be a number >= 0");
        out.Seconds = s.get<double>();
    }
    if (doc.contains("actions")) {
        const auto& actions = doc["actions"];
        if (!actions.is_array()) return fail("actions", "must be a list");
        for (size_t i = 0; i < actions.size(); ++i) {
            std::string field = "actions[" + std::to_string(i) + "]";
            const auto& a = actions[i];
            if (!a.is_object()) return fail(field, "must be an object");
            if (!a.contains("at") || !a["at"].is_number() || !std::isfinite(a["at"].get<double>()) ||
                a["at"].get<double>() < 0)
                return fail(field + ".at", "must be a number of seconds >= 0");
            ScriptAction action;
            action.At = a["at"].get<double>();
            action.Index = static_cast<int>(i);
            for (auto& [key, value] : a.items()) {
                if (key == "at") continue;
                if (!action.Kind.empty())
                    return fail(field, "has two actions (\"" + action.Kind + "\" and \"" + key + "\")");
                auto kind = kinds.find(key);
                if (kind == kinds.end()) {
                    std::string known;
                    for (auto& [k, v] : kinds) known += (known.empty() ? "" : ", ") + k;
                    return fail(field + "." + key, "unknown action (known: " + known + ")");
                }
                std::string why = kind->second(value);
                if (!why.empty()) return fail(field + "." + key, why);
                action.Kind = key;
                action.Payload = value;
            }
            if (action.Kind.empty()) return fail(field, "names no action");
            out.Actions.push_back(std::move(action));
        }
    }
    std::stable_sort(out.Actions.begin(), out.Actions.end(),
                     [](const ScriptAction& a, const ScriptAction& b) { return a.At < b.At; });
    return true;
}

}  // namespace skerry_app
