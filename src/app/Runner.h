// Runs the application: builds the engine and the game, then loops headless or in a window.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Script.h"
#include "engine/Engine.h"
#include "engine/input/Input.h"

namespace engine {
class OffscreenTarget;
class Renderer;
class Window;
}  // namespace engine

namespace skerry_app {

class Runner {
public:
    explicit Runner(CommandLine options);
    ~Runner();

    // Loads the script (if any), runs, writes the report and the screenshots. Returns the process exit
    // status: 0 on success, 1 when the run could not happen or its output could not be written (no
    // display, unwritable report or picture), 2 for bad input.
    int Run();

    // The action kinds a script may use, with their payload checks.
    std::map<std::string, ActionValidator> ActionKinds() const;

private:
    struct ActionKind {
        ActionValidator Validate;
        std::function<void(const ScriptAction&)> Perform;
    };
    // A scripted pointer event, fed to the input just before the frame it belongs to.
    struct PlannedPointer {
        long Frame;
        engine::Input::Phase Phase;
        engine::Vec2 Position;
        // When set, works out the position as the event is fed (what it aims at may have moved);
        // `Position` stands if it fails.
        std::function<bool(engine::Vec2&)> Resolve;
    };

    bool Setup();
    int RunHeadless();
    int RunWindow();
    // Performs every script action due at the current real time (between two frames).
    void PerformDueActions();
    // Hands the coming frame its scripted pointer events and its screenshots.
    void BeforeFrame();
    // Writes the screenshots asked for past the end of the run, from the final state; false if one
    // could not be written.
    bool FinishScreenshots();
    bool ReportScreenshotErrors();
    void PlanPointer(long frame, engine::Input::Phase phase, engine::Vec2 position,
                     std::function<bool(engine::Vec2&)> resolve = {});
    // Notes in the report's events that a scripted action could not be carried out, and why.
    void LogActionError(const ScriptAction& action, const std::string& why);
    bool Finished() const;
    bool WriteReport();
    static std::filesystem::path FindAssets(const std::string& overridePath, std::string& error);

    CommandLine _options;
    Script _script;
    uint64_t _seed = 1;
    double _seconds = -1;  // below 0: until the window closes
    size_t _nextAction = 0;
    size_t _nextScreenshot = 0;
    std::vector<Screenshot> _screenshots;      // by time
    std::vector<PlannedPointer> _pointerPlan;  // by frame
    std::map<std::string, ActionKind> _kinds;
    nlohmann::json _snapshots = nlohmann::json::object();
    // Destroyed in reverse: the renderer before its target, both before the engine.
    std::unique_ptr<engine::Engine> _engine;
    std::unique_ptr<engine::Input> _input;
    std::unique_ptr<engine::Window> _window;
    std::unique_ptr<engine::OffscreenTarget> _offscreen;
    std::unique_ptr<engine::Renderer> _renderer;
};

}  // namespace skerry_app
