// Report comparison.
#include "support/Reports.h"

#include <algorithm>

namespace skerry_test {

// Compares two reports part by part, first the counts, then the events, then the final state, and
// appends text for each part that differs. Keys outside these parts are not looked at.
std::string ReportDifference(const nlohmann::json& a, const nlohmann::json& b) {
    std::string out;
    // A missing count reads as -1, so one missing from both reports agrees; missing from one, it
    // prints as null.
    for (const char* count : {"seed", "frames", "shownFrames"})
        if (a.value(count, -1L) != b.value(count, -1L))
            out += std::string(count) + ": " + a.value(count, nlohmann::json()).dump() + " against " +
                   b.value(count, nlohmann::json()).dump() + "\n";
    const nlohmann::json none = nlohmann::json::array();
    const nlohmann::json& ea = a.contains("events") ? a["events"] : none;
    const nlohmann::json& eb = b.contains("events") ? b["events"] : none;
    if (ea != eb) {
        // With 5 and 7 events alike in the first 5, `i` stops at 5 and the shorter report shows
        // "(none)".
        size_t i = 0;
        while (i < ea.size() && i < eb.size() && ea[i] == eb[i]) ++i;
        out += "events part at " + std::to_string(i) + " (of " + std::to_string(ea.size()) + " and " +
               std::to_string(eb.size()) + "):\n  " + (i < ea.size() ? ea[i].dump() : "(none)") + "\n  " +
               (i < eb.size() ? eb[i].dump() : "(none)") + "\n";
    }
    const nlohmann::json& fa = a.contains("final") ? a["final"] : nlohmann::json::object();
    const nlohmann::json& fb = b.contains("final") ? b["final"] : nlohmann::json::object();
    if (fa != fb) {
        out += "final differs in:";
        for (const auto& [key, value] : fa.items())
            if (!fb.contains(key) || fb[key] != value) out += " " + key;
        // Adds only the keys that `fa` lacks, so no field is named twice.
        for (const auto& [key, value] : fb.items())
            if (!fa.contains(key)) out += " " + key;
        out += "\n";
    }
    return out;
}

}  // namespace skerry_test
