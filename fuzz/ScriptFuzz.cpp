// Fuzzes headless scripts with the runner's own action kinds: a loaded script has its length and every
// action's time in range, its actions in time order, each of a known kind with a payload its check
// accepts, and no two snapshots of one name; its start names a known map or an island in range, not both.
#include <set>

#include "FuzzSupport.h"
#include "app/CommandLine.h"
#include "app/Runner.h"
#include "app/Script.h"

namespace skerry_fuzz {

int FuzzScript(const uint8_t* data, size_t size) {
    using namespace skerry_app;
    static const std::map<std::string, ActionValidator> s_kinds = Runner(CommandLine{}).ActionKinds();
    const std::string text(reinterpret_cast<const char*>(data), size);
    Script script;
    std::string error;
    if (!ParseScript(k_File, text, s_kinds, script, error)) {
        SKERRY_FUZZ_CHECK(IsFileFieldReason(error));
        return 0;
    }
    SKERRY_FUZZ_CHECK(error.empty());
    if (script.Seconds) SKERRY_FUZZ_CHECK(Within(*script.Seconds, 0, k_MaxRunSeconds));
    if (script.Island) SKERRY_FUZZ_CHECK(*script.Island >= 1 && *script.Island <= 1000 && script.Map.empty());
    std::set<std::string> snapshots;
    for (size_t i = 0; i < script.Actions.size(); ++i) {
        const ScriptAction& a = script.Actions[i];
        SKERRY_FUZZ_CHECK(Within(a.At, 0, k_MaxRunSeconds));
        if (i > 0) SKERRY_FUZZ_CHECK(script.Actions[i - 1].At <= a.At);
        auto kind = s_kinds.find(a.Kind);
        SKERRY_FUZZ_CHECK(kind != s_kinds.end() && kind->second(a.Payload).empty());
        if (a.Kind == "snapshot") SKERRY_FUZZ_CHECK(snapshots.insert(a.Payload.get<std::string>()).second);
    }
    return 0;
}

}  // namespace skerry_fuzz
