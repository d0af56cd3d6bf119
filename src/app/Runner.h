// Runs the application: builds the engine and the game, then loops headless or in a window.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "app/CommandLine.h"
#include "app/Script.h"
#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "game/RequiredAssets.h"

namespace engine {
class OffscreenTarget;
class Renderer;
class Window;
}  // namespace engine

namespace skerry_app {

class Recorder;

// One bot game: from the load of the game scene to its first game over.
struct GameResult {
    uint64_t Seed = 0;
    bool Ended = false;  // false: stuck, or the run failed (`Error`)
    bool Win = false;
    double Seconds = 0;    // game time from the load of the game scene until the game was decided
    int Pieces = 0;        // pieces placed
    int Coins = 0;         // coins earned (one a kill)
    int Troops = 0;        // the squad when the game was decided (stuck: when it was given up)
    std::string Error;     // why the game could not be played; empty when it was
    std::string Messages;  // what the game printed on stderr
    // The tiles whose enemies or boss came out for the fight that cost the squad the game (the last
    // one before the defeat, tiles in the order they acted); empty for a win or a game lost to a dead
    // end.
    std::vector<engine::Vec2i> LostAt;
    std::vector<std::string> DeadEnds;  // why the game was left with no move ("deadEnd" events)
    struct Placement {
        std::string Slot;
        engine::Vec2i Tile;
    };
    std::vector<Placement> Placements;  // the pieces placed, in order
};

class Runner {
public:
    explicit Runner(CommandLine options);
    ~Runner();

    // Loads the script (if any), runs, writes the report, the recording and the screenshots. Returns the
    // process exit status: 0 on success, 1 when the run could not happen or its output could not be
    // written (no display, unwritable report, recording or picture), 2 for bad input (command line, script,
    // assets folder not found), 3 when the game cannot start (an asset it needs is missing or refused: said
    // on screen, and as an `error` event {file, reason} of the report, headless or with --out).
    int Run();

    // The action kinds a script may use, with their payload checks.
    std::map<std::string, ActionValidator> ActionKinds() const;

    // A game with no first game over after this much game time is stuck.
    static constexpr double k_StuckSeconds = 15 * 60;
    // Plays one bot game headless, as fast as it goes, to its first game over or to the stuck limit.
    // Call instead of Run, once.
    GameResult PlayOneGame();

    // The window loop, one pass at a time: Run uses them, and so do the window tests, which look at
    // the game between passes. OpenWindow sets up the run and opens the window (false: `status` says
    // why, as Run's would); WindowPass takes the events, runs the steps that are due and draws, or,
    // while the window is minimised or hidden, only waits for events (no steps, no drawing); it is
    // false once the run is over (window closed, Quit, --seconds). CloseWindow keeps the window's
    // placement in the settings, writes the report and the recording, and returns Run's status.
    bool OpenWindow(int& status);
    bool WindowPass();
    int CloseWindow();
    engine::Engine& GetEngine() { return *_engine; }
    engine::Input& GetInput() { return *_input; }
    engine::Window& GetWindow() { return *_window; }
    engine::Renderer& GetRenderer() { return *_renderer; }
    long ShownFrames() const { return _shownFrames; }
    // Steps per shown frame now: the fight's speed, or 1 while the game is paused.
    static int StepsPerFrame();
    // What the games of `options` play, for a batch's table: the map, or the run's island and its map.
    static std::string MapLabel(const CommandLine& options);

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
        bool FromTouch = false;
        // When set, works out the position as the event is fed (what it aims at may have moved);
        // `Position` stands if it fails.
        std::function<bool(engine::Vec2&)> Resolve;
    };

    // 0 when the run can go, else its exit status (2 or 3, already reported).
    int Setup();
    // Settles what --map names: an island the run lists (every game starts there) or a map file, played
    // as drawn; the reason it names neither otherwise.
    std::optional<skerry::AssetProblem> ChooseMap();
    // Says why the game cannot start: headless in the report, in a window in a message box.
    void CannotStart(const skerry::AssetProblem& problem);
    int RunHeadless();
    int RunWindow();
    // Performs every script action due at the current real time (between two frames).
    void PerformDueActions();
    // Hands the coming frame its scripted pointer events and its screenshots.
    void BeforeFrame();
    // Runs one shown frame: as many fixed steps as the game's speed asks for (1 to 3), never a longer
    // step, so a fast-forwarded game is the same game. Headless, the script's due actions are performed
    // after every step, so their times mean the same moment at any speed. False if a screenshot failed.
    bool ShownFrame(bool headless);
    // Writes the screenshots asked for past the end of the run, from the final state; false if one
    // could not be written.
    bool FinishScreenshots();
    bool ReportScreenshotErrors();
    void PlanPointer(long frame, engine::Input::Phase phase, engine::Vec2 position,
                     std::function<bool(engine::Vec2&)> resolve = {}, bool fromTouch = false);
    // Notes in the report's events that a scripted action could not be carried out, and why.
    void LogActionError(const ScriptAction& action, const std::string& why);
    bool Finished() const;
    // Between two frames: follows the current game and lets the bot act through the action kinds.
    void DriveBot();
    void WatchGame();
    // Tallies the bot's game from one event of the report as it passes.
    void WatchEvent(const nlohmann::json& e);
    bool WriteReport();
    // Sets up --record: the run's start as it stands once the engine is made (before the game reads
    // its settings).
    void StartRecording();
    // Writes the --record script of the run so far; true when none is asked for.
    bool WriteRecord();
    static std::filesystem::path FindAssets(const std::string& overridePath, std::string& error);

    CommandLine _options;
    Script _script;
    uint64_t _seed = 1;
    double _seconds = -1;  // below 0: until the window closes
    size_t _nextAction = 0;
    size_t _nextScreenshot = 0;
    // Frames shown (headless: that a window would have shown): one a step at 1×, fewer when faster.
    long _shownFrames = 0;
    std::vector<Screenshot> _screenshots;      // by time
    std::vector<PlannedPointer> _pointerPlan;  // by frame
    std::map<std::string, ActionKind> _kinds;
    nlohmann::json _snapshots = nlohmann::json::object();
    // The current game as the bot plays it.
    struct GameWatch {
        double Start = -1;     // real time of the game scene's load; below 0: not loaded yet
        int Pieces = 0;        // placed in this game, from its events
        int Coins = 0;         // earned in this game, from its events
        bool Playing = false;  // the game has left the last game's state
        double DecidedAt = -1;
        int Troops = 0;
        bool Ended = false;  // its game-over panel is open
        bool Win = false;
        long FightFrame = -1;                   // the frame in which the latest fight's tiles acted
        std::vector<engine::Vec2i> FightTiles;  // those tiles
        std::vector<engine::Vec2i> LostAt;      // the last fight's, when the game was decided
        std::vector<std::string> DeadEnds;
        std::vector<GameResult::Placement> Placements;
    };
    GameWatch _watch;
    bool _stopAtGameOver = false;  // a headless autoplay run with no length: one game
    // The window loop's clock and state between passes.
    double _frequency = 1;
    uint64_t _last = 0;
    double _accumulator = 0;
    bool _quit = false;
    bool _picturesOk = true;
    bool _soundFlagsApplied = false;
    std::optional<int32_t> _mapCount;  // --map: the count every game of the run starts from
    // Destroyed in reverse: the renderer before its target, both before the engine.
    std::unique_ptr<engine::Engine> _engine;
    std::unique_ptr<engine::Input> _input;
    std::unique_ptr<engine::Window> _window;
    std::unique_ptr<engine::OffscreenTarget> _offscreen;
    std::unique_ptr<engine::Renderer> _renderer;
    std::unique_ptr<Bot> _bot;
    std::unique_ptr<Recorder> _recorder;  // --record
};

}  // namespace skerry_app
