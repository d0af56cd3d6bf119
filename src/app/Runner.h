// Runs the application: builds the engine and the game, then loops headless or in a window.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/Script.h"
#include "engine/Engine.h"

namespace skerry_app {

class Runner {
public:
    explicit Runner(CommandLine options);
    ~Runner();

    // Loads the script (if any), runs, writes the report. Returns the process exit status:
    // 0 on success, 1 when the run could not happen (no display, unwritable report), 2 for bad input.
    int Run();

    // The action kinds a script may use, with their payload checks.
    std::map<std::string, ActionValidator> ActionKinds() const;

private:
    struct ActionKind {
        ActionValidator Validate;
        std::function<void(const ScriptAction&)> Perform;
    };

    bool Setup();
    int RunHeadless();
    int RunWindow();
    // Performs every script action due at the current real time (between two frames).
    void PerformDueActions();
    bool Finished() const;
    bool WriteReport();
    static std::filesystem::path FindAssets(const std::string& overridePath, std::string& error);

    CommandLine _options;
    Script _script;
    uint64_t _seed = 1;
    double _seconds = -1;  // below 0: until the window closes
    size_t _nextAction = 0;
    std::map<std::string, ActionKind> _kinds;
    std::unique_ptr<engine::Engine> _engine;
    nlohmann::json _snapshots = nlohmann::json::object();
};

}  // namespace skerry_app
