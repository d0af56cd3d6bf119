// The headless and window loops, scripted actions and the report.
#include "app/Runner.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/Recorder.h"
#include "app/ScreenTargets.h"
#include "engine/OutputFile.h"
#include "engine/Settings.h"
#include "engine/input/EventPump.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "engine/ui/InterfacePass.h"
#include "game/GameScenes.h"
#include "game/IslandRun.h"
#include "game/MapTemplate.h"
#include "game/RequiredAssets.h"
#include "managers/AgentManager.h"
#include "managers/GameManager.h"
#include "managers/SoundManager.h"
#include "ui/PauseMenu.h"
#include "ui/SpeedButton.h"
#include "util/PauseStatus.h"

namespace skerry_app {

namespace fs = std::filesystem;

namespace {
// Real time is whole steps divided by the frame rate, so a round time like 4.6 s is only as near as the
// division gets; an action "at" it must not slip a frame.
constexpr double k_Epsilon = 1e-6;
// The window loop catches up at most this many steps per displayed frame, so a stall never snowballs.
constexpr int k_MaxStepsPerFrame = 5;
constexpr int k_WindowWidth = engine::Screen::k_DefaultWidth;
constexpr int k_WindowHeight = engine::Screen::k_DefaultHeight;

// Checks a point of the view: [x, y] in logical pixels inside the 540 × 960 view.
std::string CheckPoint(const nlohmann::json& p) {
    std::string why = "must be [x, y] in pixels inside the " + std::to_string(k_WindowWidth) + " x " +
                      std::to_string(k_WindowHeight) + " view";
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) return why;
    double x = p[0].get<double>();
    double y = p[1].get<double>();
    if (!std::isfinite(x) || !std::isfinite(y) || x < 0 || y < 0 || x > k_WindowWidth || y > k_WindowHeight)
        return why;
    return "";
}

// A drag's "frames", if given: a whole number from 1 to k_MaxDragFrames.
std::string CheckFrames(const nlohmann::json& p) {
    if (!p.contains("frames")) return "";
    const auto& f = p["frames"];
    if (!f.is_number_integer() || f.get<long long>() < 1 || f.get<long long>() > k_MaxDragFrames)
        return "frames: must be a whole number from 1 to " + std::to_string(k_MaxDragFrames);
    return "";
}

std::string CheckDrag(const nlohmann::json& p) {
    if (!p.is_object()) return "must be an object {\"from\": [x, y], \"to\": [x, y], \"frames\": n}";
    for (auto& [key, value] : p.items())
        if (key != "from" && key != "to" && key != "frames")
            return "unknown field \"" + key + "\" (known: from, to, frames)";
    for (const char* key : {"from", "to"}) {
        if (!p.contains(key)) return std::string("needs \"") + key + "\": [x, y]";
        if (std::string why = CheckPoint(p[key]); !why.empty()) return std::string(key) + ": " + why;
    }
    return CheckFrames(p);
}

// {"slot": "A" or "B", "tile": [x, y], "frames": n}: a tile of the map, and the drag's length if given.
std::string CheckPlace(const nlohmann::json& p) {
    if (!p.is_object())
        return "must be an object {\"slot\": \"A\" or \"B\", \"tile\": [x, y], \"frames\": n}";
    for (auto& [key, value] : p.items())
        if (key != "slot" && key != "tile" && key != "frames")
            return "unknown field \"" + key + "\" (known: slot, tile, frames)";
    if (!p.contains("slot") || !p["slot"].is_string() ||
        (p["slot"].get<std::string>() != "A" && p["slot"].get<std::string>() != "B"))
        return "slot: must be \"A\" (the spawn piece) or \"B\" (the clone piece)";
    const auto& t = p.contains("tile") ? p["tile"] : nlohmann::json();
    if (!t.is_array() || t.size() != 2 || !t[0].is_number_integer() || !t[1].is_number_integer() ||
        t[0].get<long long>() < 0 || t[0].get<long long>() > 5 || t[1].get<long long>() < 0 ||
        t[1].get<long long>() > 8)
        return "tile: must be [x, y], a column 0 to 5 and a row 0 to 8";
    return CheckFrames(p);
}

std::string CheckCaption(const nlohmann::json& p) {
    return p.is_string() && !p.get<std::string>().empty() ? "" : "must be a button's caption or name";
}

// An SDL key name ("Escape", "F", "Tab"), after "Shift+" or "Alt+" if held with it ("Alt+Return"):
// what the window's keyboard would send.
std::string CheckKey(const nlohmann::json& p) {
    const std::string why =
        "must be an SDL key name such as \"Escape\", \"F\" or \"Tab\", after \"Shift+\" or \"Alt+\" if held";
    if (!p.is_string()) return why;
    engine::Input::Key key = 0;
    int modifiers = 0;
    if (!engine::Input::ParseChord(p.get<std::string>(), key, modifiers))
        return "\"" + p.get<std::string>() + "\" is not a key; " + why;
    return "";
}

// A window's pointer reports points of the view and, over the letterbox's bars or while a press is held
// outside the window, beyond them; a raw pointer event may lie this far out.
constexpr double k_MaxPointerReach = 100000;

// {"phase": "down", "point": [x, y], "touch": true}: one pointer event as a window gives it.
std::string CheckPointerEvent(const nlohmann::json& p) {
    if (!p.is_object())
        return "must be an object {\"phase\": \"down\", \"move\", \"up\" or \"cancel\", \"point\": [x, y], "
               "\"touch\": true or false}";
    for (auto& [key, value] : p.items())
        if (key != "phase" && key != "point" && key != "touch")
            return "unknown field \"" + key + "\" (known: phase, point, touch)";
    if (!p.contains("phase") || !p["phase"].is_string() ||
        !PointerPhaseFromName(p["phase"].get<std::string>()))
        return "phase: must be \"down\", \"move\", \"up\" or \"cancel\"";
    const auto& at = p.contains("point") ? p["point"] : nlohmann::json();
    bool ok = at.is_array() && at.size() == 2 && at[0].is_number() && at[1].is_number();
    for (size_t i = 0; ok && i < 2; ++i)
        ok = std::isfinite(at[i].get<double>()) && std::fabs(at[i].get<double>()) <= k_MaxPointerReach;
    if (!ok) return "point: must be [x, y] in view pixels, each from -100000 to 100000";
    if (p.contains("touch") && !p["touch"].is_boolean())
        return "touch: must be true (a finger) or false (the mouse)";
    return "";
}

engine::Vec2 PointOf(const nlohmann::json& p) {
    return {p[0].get<float>(), p[1].get<float>()};
}
}  // namespace

Runner::Runner(CommandLine options) : _options(std::move(options)) {
    _kinds["snapshot"] = {
        [](const nlohmann::json& p) -> std::string {
            return p.is_string() && !p.get<std::string>().empty() ? "" : "must be a non-empty name";
        },
        [this](const ScriptAction& a) {
            _snapshots[a.Payload.get<std::string>()] = _engine->StateSnapshot();
        }};
    // Pointer actions go through the same queue as a window's mouse and touch events. A click is a
    // press in the next frame and a release in the one after; a drag presses at "from", moves one
    // step a frame for "frames" frames to "to", and releases there in the frame after.
    _kinds["click"] = {CheckPoint, [this](const ScriptAction& a) {
                           long f = _engine->GetTime().FrameCount();
                           engine::Vec2 at = PointOf(a.Payload);
                           PlanPointer(f, engine::Input::Phase::Down, at);
                           PlanPointer(f + 1, engine::Input::Phase::Up, at);
                       }};
    _kinds["drag"] = {CheckDrag, [this](const ScriptAction& a) {
                          long f = _engine->GetTime().FrameCount();
                          engine::Vec2 from = PointOf(a.Payload["from"]);
                          engine::Vec2 to = PointOf(a.Payload["to"]);
                          int frames = a.Payload.value("frames", 6);
                          PlanPointer(f, engine::Input::Phase::Down, from);
                          for (int i = 1; i <= frames; ++i) {
                              float t = static_cast<float>(i) / static_cast<float>(frames);
                              PlanPointer(f + i, engine::Input::Phase::Move, from + (to - from) * t);
                          }
                          PlanPointer(f + frames + 1, engine::Input::Phase::Up, to);
                      }};
    // A placement is a drag like a player's: down on the slot's piece, over to the tile, release. The
    // tile's screen point is worked out again for every move, in case the camera is still moving.
    _kinds["place"] = {
        CheckPlace, [this](const ScriptAction& a) {
            std::string slot = a.Payload["slot"].get<std::string>();
            engine::Vec2i tile{a.Payload["tile"][0].get<int>(), a.Payload["tile"][1].get<int>()};
            engine::Vec2 from;
            engine::Vec2 to;
            std::string why;
            if (!SlotPiecePoint(slot, from, why) || !TilePoint(tile, to, why)) {
                LogActionError(a, why);
                return;
            }
            const int frames = a.Payload.value("frames", k_PlaceFrames);
            long f = _engine->GetTime().FrameCount();
            PlanPointer(f, engine::Input::Phase::Down, from);
            for (int i = 1; i <= frames + 1; ++i) {
                float t = std::min(1.0f, static_cast<float>(i) / static_cast<float>(frames));
                auto phase = i > frames ? engine::Input::Phase::Up : engine::Input::Phase::Move;
                PlanPointer(f + i, phase, from + (to - from) * t, [from, tile, t](engine::Vec2& out) {
                    engine::Vec2 end;
                    std::string ignored;
                    if (!TilePoint(tile, end, ignored)) return false;
                    out = from + (end - from) * t;
                    return true;
                });
            }
        }};
    // The mouse moved with no button held, as it hovers over something.
    _kinds["hover"] = {CheckPoint, [this](const ScriptAction& a) {
                           PlanPointer(_engine->GetTime().FrameCount(), engine::Input::Phase::Move,
                                       PointOf(a.Payload));
                       }};
    // A key goes into the same queue as the window's keys, for the next frame.
    _kinds["key"] = {CheckKey, [this](const ScriptAction& a) {
                         engine::Input::Key key = 0;
                         int modifiers = 0;
                         engine::Input::ParseChord(a.Payload.get<std::string>(), key, modifiers);
                         _input->QueueKey(key, modifiers);
                     }};
    // A pointer event as a window's mouse or finger gave it, raw: what a recording holds (see Recorder).
    _kinds["pointer"] = {CheckPointerEvent, [this](const ScriptAction& a) {
                             PlanPointer(_engine->GetTime().FrameCount(),
                                         *PointerPhaseFromName(a.Payload["phase"].get<std::string>()),
                                         PointOf(a.Payload["point"]), {}, a.Payload.value("touch", false));
                         }};
    // The window losing the player (focus gone, minimised or hidden), which pauses the game there.
    _kinds["leave"] = {[](const nlohmann::json& p) -> std::string {
                           return p.is_boolean() && p.get<bool>() ? "" : "must be true";
                       },
                       [this](const ScriptAction&) { _input->QueueWindowLeft(); }};
    _kinds["press"] = {CheckCaption, [this](const ScriptAction& a) {
                           engine::Vec2 at;
                           std::string why;
                           if (!ButtonPoint(*_engine, a.Payload.get<std::string>(), at, why)) {
                               LogActionError(a, why);
                               return;
                           }
                           long f = _engine->GetTime().FrameCount();
                           PlanPointer(f, engine::Input::Phase::Down, at);
                           PlanPointer(f + 1, engine::Input::Phase::Up, at);
                       }};
}

void Runner::LogActionError(const ScriptAction& action, const std::string& why) {
    _engine->GetReport().LogEvent("error",
                                  {{"action", action.Kind}, {"index", action.Index}, {"reason", why}});
}

Runner::~Runner() = default;

std::map<std::string, ActionValidator> Runner::ActionKinds() const {
    std::map<std::string, ActionValidator> out;
    for (auto& [name, kind] : _kinds) out[name] = kind.Validate;
    return out;
}

fs::path Runner::FindAssets(const std::string& overridePath, std::string& error) {
    std::error_code ec;
    if (!overridePath.empty()) {
        if (fs::is_directory(overridePath, ec)) return fs::absolute(overridePath, ec);
        error = "--assets: \"" + overridePath + "\" is not a folder";
        return {};
    }
#ifdef __EMSCRIPTEN__
    // The page's files are packed at the top of its own file system.
    fs::path exe = "/skerry";
#else
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
#endif
    fs::path dir = exe.parent_path();
    for (const fs::path& candidate : {dir / "assets", dir.parent_path() / "share" / "skerry" / "assets"})
        if (fs::is_directory(candidate, ec)) return candidate;
    error = "no assets folder next to the program (looked in " + (dir / "assets").string() + " and " +
            (dir.parent_path() / "share" / "skerry" / "assets").string() + "); use --assets DIR";
    return {};
}

int Runner::Setup() {
    std::string error;
    if (!_options.Script.empty() && !LoadScript(_options.Script, ActionKinds(), _script, error)) {
        std::fprintf(stderr, "skerry: %s\n", error.c_str());
        return 2;
    }
    fs::path assets = FindAssets(_options.Assets, error);
    if (assets.empty()) {
        std::fprintf(stderr, "skerry: %s\n", error.c_str());
        return 2;
    }
    _seed = _options.Seed.value_or(_script.Seed.value_or(1));
    _seconds = _options.Seconds.value_or(_script.Seconds.value_or(-1));
    // The script's start where the command line gives none.
    if (!_options.Island && _options.Map.empty()) {
        _options.Island = _script.Island;
        _options.Map = _script.Map;
    }
    if (!_options.Fullscreen) _options.Fullscreen = _script.Fullscreen;
    _options.DisableMusic = _options.DisableMusic || _script.DisableMusic;
    _options.DisableSfx = _options.DisableSfx || _script.DisableSfx;

    engine::Engine::Options eo;
    eo.Seed = _seed;
    eo.AssetsRoot = assets;
    // A headless run is a test or a tool: it must neither change the player's choices nor depend on them.
    eo.SettingsFile = _options.Settings;
    eo.SettingsInMemory = _options.Headless;
    _engine = std::make_unique<engine::Engine>(eo);
    // A script's stored settings stand in for the player's file of the run it came from.
    if (_engine->GetSettings().IsInMemory())
        for (const auto& [key, value] : _script.Settings) _engine->GetSettings().SetInt(key, value);
    if (!_options.Record.empty()) StartRecording();
    // Events are only ever read to write the report: a run without one keeps none, and a run with one
    // writes them aside as they come, so memory stays flat however long it plays.
    _engine->GetReport().SetEventStore(!_options.Out.empty() ? engine::Report::EventStore::Spooled
                                                             : engine::Report::EventStore::Dropped);
    // The bot's game is tallied from its events as they pass.
    _engine->GetReport().SetListener([this](const nlohmann::json& e) {
        if (_watch.Start < 0) return;
        WatchEvent(e);
    });
    // Every asset that is missing or refused is one event of the report, as it is one line on stderr.
    _engine->GetAssets().SetFailureListener([this](const std::string& message) {
        skerry::AssetProblem p = skerry::SplitAssetMessage(message);
        _engine->GetReport().LogEvent("asset", {{"file", p.File}, {"reason", p.Reason}});
    });
    engine::Screen::SetSize(k_WindowWidth, k_WindowHeight);
    _input = std::make_unique<engine::Input>(*_engine);
    if (_recorder)
        _input->SetTakenListener(
            [this](const engine::Input::Taken& taken) { _recorder->Take(_engine->GetTime(), taken); });
    _engine->GetReport().SetStateProvider(
        "speed", [](nlohmann::json& state) { state["speed"] = skerry::SpeedButton::Speed(); });
    engine::Screen::SetFullscreen(_options.Fullscreen.value_or(false));
    if (_recorder) _recorder->SetFullscreen(engine::Screen::Fullscreen());
    _engine->GetReport().SetStateProvider("window", [](nlohmann::json& state) {
        state["paused"] = skerry::PauseStatus::IsPaused();
        state["fullscreen"] = engine::Screen::Fullscreen();
        const char* menu = skerry::PauseMenu::OpenMenu();
        state["menu"] = menu ? nlohmann::json(menu) : nlohmann::json();
    });
    _screenshots = _options.Screenshots;
    std::stable_sort(_screenshots.begin(), _screenshots.end(),
                     [](const Screenshot& a, const Screenshot& b) { return a.At < b.At; });
    skerry::RegisterGame(*_engine);
    // Only the first game: from there the run goes on or starts again as the player's results say.
    if (_options.Island) skerry::GameManager::s_MapCount = *_options.Island - 1;
    // Each load of the game scene starts a game: the map it is to play is chosen before its first frame,
    // through the count the controller reads when it loads its map.
    _engine->OnSceneChanged(nullptr, [this](const std::string& name) {
        if (name != skerry::k_FirstScene) return;
        if (_mapCount) skerry::GameManager::s_MapCount = *_mapCount;
        // For this run only: the switches show it, and the stored choice is written only if the
        // player flips one.
        if (skerry::SoundManager* sm = skerry::SoundManager::s_Instance.Get(); sm && !_soundFlagsApplied) {
            _soundFlagsApplied = true;
            if (_options.DisableMusic) sm->MusicMuted = true;
            if (_options.DisableSfx) sm->SfxMuted = true;
        }
        _watch = GameWatch{};
        _watch.Start = _engine->GetTime().RealTime();
    });
    if (_options.Autoplay) _bot = std::make_unique<Bot>(*_engine, BotPaceOf(_options));
    std::optional<skerry::AssetProblem> problem = skerry::CheckRequiredAssets(_engine->GetAssets());
    if (!problem && !_options.Map.empty()) problem = ChooseMap();
    if (!problem && !skerry::GameManager::s_MapOverride->empty())
        problem = skerry::CheckRequiredAssets(_engine->GetAssets(), skerry::GameManager::s_MapOverride);
    if (problem) {
        CannotStart(*problem);
        return 3;
    }
    _engine->LoadScene(skerry::k_BootScene);
    return 0;
}

std::optional<skerry::AssetProblem> Runner::ChooseMap() {
    engine::Assets& assets = _engine->GetAssets();
    std::string error;
    std::shared_ptr<skerry::IslandRun> run = assets.Load<skerry::IslandRun>(skerry::IslandRun::k_Path, error);
    if (!run) return skerry::SplitAssetMessage(error);
    if (std::optional<int32_t> first = run->FirstIslandOf(_options.Map)) {
        _mapCount = *first;
        return std::nullopt;
    }
    std::error_code ec;
    if (!fs::exists(_options.Map, ec)) {
        std::string listed;
        for (const std::string& m : run->Maps()) listed += (listed.empty() ? "" : ", ") + m;
        error = _options.Map + ": no such map: the run (" + std::string(skerry::IslandRun::k_Path) +
                ") lists " + listed + ", and no map file has that path";
    } else if (auto map = skerry::MapTemplate::LoadFile(_options.Map, fs::path(_options.Map).stem().string(),
                                                        error)) {
        assets.Adopt(_options.Map, map);
        skerry::GameManager::s_MapOverride = _options.Map;
        _mapCount = 0;
        return std::nullopt;
    }
    // Said as a missing or refused asset is, on stderr and as an asset event, before the game's refusal.
    assets.ReportProblem(error);
    return skerry::SplitAssetMessage(error);
}

std::string Runner::MapLabel(const CommandLine& options) {
    if (!options.Island && !options.Map.empty()) return options.Map;
    int island = options.Island.value_or(1);
    std::string error;
    std::shared_ptr<skerry::IslandRun> run;
    if (fs::path root = FindAssets(options.Assets, error); !root.empty())
        run = engine::Assets(root).Load<skerry::IslandRun>(skerry::IslandRun::k_Path, error);
    std::string map = run ? run->At(island - 1).Map : std::string(skerry::IslandRun::k_Path);
    return options.Island ? map + ", island " + std::to_string(island) : map;
}

void Runner::CannotStart(const skerry::AssetProblem& problem) {
    std::fprintf(stderr, "skerry: the game cannot start: %s: %s\n", problem.File.c_str(),
                 problem.Reason.c_str());
    _engine->GetReport().LogEvent("error", {{"file", problem.File}, {"reason", problem.Reason}});
    WriteReport();
    if (_options.Headless) return;
    // A box of the system's own: it needs neither the game's art nor its font, which may be what is missing.
    const std::string text = "The game cannot start, because a file it needs is missing or damaged.\n\n" +
                             problem.File + "\n" + problem.Reason +
                             "\n\nReinstall the game, or name a whole assets folder with --assets.";
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Skerry cannot start", text.c_str(), nullptr);
}

int Runner::Run() {
    if (!_options.Headless && !_options.Script.empty()) {
        std::fprintf(stderr, "skerry: --script works with --headless only\n");
        return 2;
    }
#ifndef __EMSCRIPTEN__
    if (!_options.Headless) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if ((!display || !*display) && (!wayland || !*wayland)) {
            std::fprintf(
                stderr,
                "skerry: no display to open a window on; run \"skerry --headless\" to play without one\n");
            return 1;
        }
    }
#endif
    if (int status = Setup(); status != 0) return status;
    return _options.Headless ? RunHeadless() : RunWindow();
}

bool Runner::Finished() const {
    double now = _engine->GetTime().RealTime();
    if (_stopAtGameOver)
        return _watch.Ended || now - std::max(0.0, _watch.Start) + k_Epsilon >= k_StuckSeconds;
    return _engine->QuitRequested() || (_seconds >= 0 && now + k_Epsilon >= _seconds);
}

int Runner::StepsPerFrame() {
    // Behind the pause menu one step a frame is enough: the game does not move, only the menu.
    return skerry::PauseStatus::IsPaused() ? 1 : skerry::SpeedButton::Speed();
}

namespace {
int SquadSize() {
    skerry::AgentManager* agents = skerry::AgentManager::s_Instance.Get();
    int n = 0;
    for (auto& a : agents ? agents->AgentsPlayer : std::vector<engine::Ref<skerry::Agent>>{})
        if (a) ++n;
    return n;
}
}  // namespace

void Runner::WatchGame() {
    if (_watch.Start < 0 || _watch.Ended || _engine->ActiveScene().Name() != skerry::k_FirstScene) return;
    // The state keeps the last game's value until this game reaches Init.
    bool over = skerry::GameManager::s_GameState == skerry::GameState::GameOver;
    if (!over) _watch.Playing = true;
    if (!_watch.Playing) return;
    if (over && _watch.DecidedAt < 0) {
        _watch.DecidedAt = _engine->GetTime().RealTime();
        _watch.Troops = SquadSize();
    }
    skerry::GameManager* gm = skerry::GameManager::s_Instance.Get();
    skerry::GameOverPanel* panel = gm ? gm->GameOverPanel.Get() : nullptr;
    if (_watch.DecidedAt >= 0 && skerry::GameOverPanel::isOpen && panel &&
        panel->Object().ActiveInHierarchy()) {
        _watch.Ended = true;
        _watch.Win = panel->Victory && panel->Victory->Object().ActiveSelf();
    }
}

void Runner::WatchEvent(const nlohmann::json& e) {
    const std::string& kind = e["kind"].get_ref<const std::string&>();
    if (kind == "place" && e.value("ok", false)) {
        ++_watch.Pieces;
        _watch.Placements.push_back(
            {e["slot"].get<std::string>(), {e["tile"][0].get<int>(), e["tile"][1].get<int>()}});
    } else if (kind == "coin" && e.value("qty", 0) > 0) {
        _watch.Coins += e.value("qty", 0);
    } else if (kind == "deadEnd") {
        _watch.DeadEnds.push_back(e.value("reason", ""));
    } else if (kind == "act" && (e["contents"] == "enemies" || e["contents"] == "boss")) {
        // The tiles acting in one frame are one fight's; a later reveal's fight takes its place.
        long frame = e["frame"].get<long>();
        if (frame != _watch.FightFrame) _watch.FightTiles.clear();
        _watch.FightFrame = frame;
        _watch.FightTiles.push_back({e["x"].get<int>(), e["y"].get<int>()});
    } else if (kind == "state" && e["value"] == "GameOver" && _watch.LostAt.empty() &&
               _watch.DeadEnds.empty()) {
        // A squad's last troop falls in a fight, or just after its last enemy did: either way the last
        // fight is where it was lost. A dead end is lost outside any fight.
        _watch.LostAt = _watch.FightTiles;
    }
}

void Runner::DriveBot() {
    if (!_bot) return;
    WatchGame();
    if (_stopAtGameOver && _watch.Ended) return;
    // A person holding the pointer (in a window) has taken over; the bot waits until they let go.
    bool busy = !_pointerPlan.empty() || _input->Held();
    if (std::optional<ScriptAction> a = _bot->Next(busy)) _kinds[a->Kind].Perform(*a);
}

GameResult Runner::PlayOneGame() {
    GameResult result;
    _options.Headless = true;
    _options.Autoplay = true;
    result.Seed = _options.Seed.value_or(1);
    if (Setup() != 0) {
        result.Error = "the game could not start";
        return result;
    }
    _stopAtGameOver = true;
    while (!Finished()) {
        BeforeFrame();
        _engine->Frame();
        DriveBot();
    }
    result.Ended = _watch.Ended;
    result.Win = _watch.Ended && _watch.Win;
    double end = _watch.Ended ? _watch.DecidedAt : _engine->GetTime().RealTime();
    result.Seconds = engine::ReportTime(end - std::max(0.0, _watch.Start));
    result.Troops = _watch.Ended ? _watch.Troops : SquadSize();
    result.Pieces = _watch.Pieces;
    result.Coins = _watch.Coins;
    if (result.Ended && !result.Win) result.LostAt = _watch.LostAt;
    result.DeadEnds = _watch.DeadEnds;
    result.Placements = _watch.Placements;
    return result;
}

void Runner::PerformDueActions() {
    double now = _engine->GetTime().RealTime();
    while (_nextAction < _script.Actions.size() && _script.Actions[_nextAction].At <= now + k_Epsilon) {
        const ScriptAction& a = _script.Actions[_nextAction++];
        _kinds[a.Kind].Perform(a);
    }
}

void Runner::PlanPointer(long frame, engine::Input::Phase phase, engine::Vec2 position,
                         std::function<bool(engine::Vec2&)> resolve, bool fromTouch) {
    PlannedPointer p{frame, phase, position, fromTouch, std::move(resolve)};
    auto byFrame = [](const PlannedPointer& a, const PlannedPointer& b) { return a.Frame < b.Frame; };
    auto at = std::upper_bound(_pointerPlan.begin(), _pointerPlan.end(), p, byFrame);
    _pointerPlan.insert(at, p);
}

void Runner::BeforeFrame() {
    long frame = _engine->GetTime().FrameCount();
    size_t fed = 0;
    while (fed < _pointerPlan.size() && _pointerPlan[fed].Frame <= frame) {
        PlannedPointer& p = _pointerPlan[fed];
        engine::Vec2 at = p.Position;
        if (p.Resolve && !p.Resolve(at)) at = p.Position;
        _input->Queue(p.Phase, at, p.FromTouch);
        ++fed;
    }
    _pointerPlan.erase(_pointerPlan.begin(), _pointerPlan.begin() + static_cast<long>(fed));
    if (!_renderer) return;
    // The coming frame runs at this real time; a picture asked for at or before it is taken there.
    double next = _engine->GetTime().RealTime() + _engine->GetTime().Step();
    while (_nextScreenshot < _screenshots.size() && _screenshots[_nextScreenshot].At <= next + k_Epsilon)
        _renderer->CaptureNextFrame(_screenshots[_nextScreenshot++].File);
}

bool Runner::ShownFrame(bool headless) {
    bool picturesOk = true;
    bool lastDrew = false;
    // The speed is read again before every step: when the fight ends mid-frame, the rest of the frame
    // is not run fast. In a window only the last step draws; the others would never be seen.
    for (int i = 0; i < StepsPerFrame() && !Finished(); ++i) {
        lastDrew = i + 1 >= StepsPerFrame();
        if (!headless) _renderer->SetDrawEveryFrame(lastDrew);
        BeforeFrame();
        _engine->Frame();
        picturesOk = ReportScreenshotErrors() && picturesOk;
        if (headless) PerformDueActions();
        DriveBot();
    }
    // The fight ended in a step that was not to draw: draw what it left.
    if (!headless && !lastDrew) _renderer->Render();
    ++_shownFrames;
    return picturesOk;
}

bool Runner::FinishScreenshots() {
    if (!_renderer || _nextScreenshot >= _screenshots.size()) return true;
    _renderer->Render();
    bool ok = true;
    for (; _nextScreenshot < _screenshots.size(); ++_nextScreenshot) {
        std::string error;
        if (!_renderer->SavePng(_screenshots[_nextScreenshot].File, error)) {
            std::fprintf(stderr, "skerry: --screenshot: %s\n", error.c_str());
            ok = false;
        }
    }
    return ok;
}

bool Runner::ReportScreenshotErrors() {
    if (!_renderer) return true;
    auto errors = _renderer->TakeErrors();
    for (const auto& e : errors) std::fprintf(stderr, "skerry: --screenshot: %s\n", e.c_str());
    return errors.empty();
}

int Runner::RunHeadless() {
    // A headless run always ends: the bot's after its first game, a script's after 10 s.
    if (_seconds < 0 && _bot) _stopAtGameOver = true;
    if (_seconds < 0 && !_bot) _seconds = 10;
    // Drawing costs only when a picture is wanted; otherwise nothing is drawn at all.
    if (!_screenshots.empty()) {
        std::string error;
        _offscreen = engine::OffscreenTarget::Create(k_WindowWidth, k_WindowHeight, error);
        if (!_offscreen) {
            std::fprintf(stderr, "skerry: --screenshot: %s\n", error.c_str());
            return 1;
        }
        _renderer = std::make_unique<engine::Renderer>(*_engine, _offscreen->Sdl(),
                                                       std::vector{engine::InterfaceDrawPass(*_engine)});
        _renderer->SetReleaseUploadedPixels(true);
    }
    bool picturesOk = true;
    PerformDueActions();
    while (!Finished()) picturesOk = ShownFrame(true) && picturesOk;
    // Actions scheduled past the end still run, on the final state, so a snapshot is never silently lost.
    while (_nextAction < _script.Actions.size()) {
        const ScriptAction& a = _script.Actions[_nextAction++];
        _kinds[a.Kind].Perform(a);
    }
    picturesOk = FinishScreenshots() && picturesOk;
    bool recordOk = WriteRecord();
    bool reportOk = WriteReport();
    return reportOk && recordOk && picturesOk ? 0 : 1;
}

int Runner::RunWindow() {
    int status = 0;
    if (!OpenWindow(status)) return status;
#ifdef __EMSCRIPTEN__
    // A page may not loop: the browser calls each pass when it draws, and the run ends in the last.
    emscripten_set_main_loop_arg(
        [](void* runner) {
            auto* self = static_cast<Runner*>(runner);
            if (self->WindowPass()) return;
            emscripten_cancel_main_loop();
            emscripten_force_exit(self->CloseWindow());
        },
        this, 0, 1);
#endif
    while (WindowPass()) {
    }
    return CloseWindow();
}

bool Runner::OpenWindow(int& status) {
    if (!_engine) {
        status = Setup();
        if (status != 0) return false;
    }
    std::string error;
    engine::WindowPlacement placement =
        engine::WindowPlacement::Load(_engine->GetSettings(), k_WindowWidth, k_WindowHeight);
    if (_options.Fullscreen) placement.Fullscreen = *_options.Fullscreen;
    fs::path icon = _engine->GetAssets().Root() / "Atlas" / "Icon.png";
    _window = engine::Window::Open("Skerry", k_WindowWidth, k_WindowHeight, placement, icon, error);
    if (!_window) {
        std::fprintf(stderr, "skerry: %s; run \"skerry --headless\" to play without one\n", error.c_str());
        status = 1;
        return false;
    }
    if (!_window->IconError().empty()) std::fprintf(stderr, "skerry: %s\n", _window->IconError().c_str());
    engine::Screen::SetFullscreen(_window->IsFullscreen());
    if (_recorder) _recorder->SetFullscreen(engine::Screen::Fullscreen());
    _renderer = std::make_unique<engine::Renderer>(*_engine, _window->Sdl(),
                                                   std::vector{engine::InterfaceDrawPass(*_engine)});
    _renderer->SetDrawEveryFrame(true);
    _frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    _last = SDL_GetPerformanceCounter();
    _accumulator = 0;
    return true;
}

#ifndef __EMSCRIPTEN__
namespace {
// While nobody can see the window the loop sleeps this long between looks at its events.
constexpr int k_HiddenWaitMs = 250;
}  // namespace
#endif

bool Runner::WindowPass() {
    if (_quit || Finished()) return false;
    if (!_window->Shown()) {
        // No steps and no drawing: the game waits where it was, and the loop sleeps in SDL (a page
        // may not sleep; the browser hardly calls a hidden one).
#ifdef __EMSCRIPTEN__
        if (!engine::PumpEvents(*_window, _input.get())) _quit = true;
#else
        if (!engine::WaitEvents(*_window, _input.get(), k_HiddenWaitMs)) _quit = true;
#endif
        _last = SDL_GetPerformanceCounter();
        _accumulator = 0;
        return !_quit;
    }
    if (!engine::PumpEvents(*_window, _input.get())) _quit = true;
    if (engine::Screen::Fullscreen() != _window->IsFullscreen()) {
        std::string error;
        if (!_window->SetFullscreen(engine::Screen::Fullscreen(), error)) {
            std::fprintf(stderr, "skerry: %s\n", error.c_str());
            engine::Screen::SetFullscreen(_window->IsFullscreen());
        }
    }
    uint64_t now = SDL_GetPerformanceCounter();
    _accumulator += static_cast<double>(now - _last) / _frequency;
    _last = now;
    double step = _engine->GetTime().Step();
    int steps = 0;
    while (_accumulator >= step && steps < k_MaxStepsPerFrame && !Finished()) {
        _picturesOk = ShownFrame(false) && _picturesOk;
        _accumulator -= step;
        ++steps;
    }
    if (steps == k_MaxStepsPerFrame) _accumulator = 0;
    bool drawn = _renderer->TakeRendered();
    if (!drawn && _window->NeedsRedraw()) {
        _renderer->Render();
        _renderer->TakeRendered();
        drawn = true;
    }
    if (drawn) _window->Present();
#ifndef __EMSCRIPTEN__
    // Sleep off the rest of the step (vsync may already have done it), rounded up to whole
    // milliseconds: waking early would only spin round the loop until the step is due.
    double left = step - _accumulator - static_cast<double>(SDL_GetPerformanceCounter() - now) / _frequency;
    if (left > 0) SDL_Delay(static_cast<uint32_t>(std::ceil(left * 1000)));
#endif
    return !_quit && !Finished();
}

int Runner::CloseWindow() {
    // The window comes back where and as the player left it.
    _window->Placement().Save(_engine->GetSettings());
    _picturesOk = FinishScreenshots() && _picturesOk;
    bool recordOk = WriteRecord();
    bool reportOk = WriteReport();
    return _picturesOk && recordOk && reportOk ? 0 : 1;
}

void Runner::StartRecording() {
    Script start;
    start.Seed = _seed;
    start.Island = _options.Island;
    start.Map = _options.Map;
    start.DisableMusic = _options.DisableMusic;
    start.DisableSfx = _options.DisableSfx;
    // As the game is about to read them: the player's file, in a window.
    for (const std::string& key : _engine->GetSettings().Keys())
        start.Settings.emplace_back(key, _engine->GetSettings().GetInt(key));
    _recorder = std::make_unique<Recorder>(std::move(start));
}

bool Runner::WriteRecord() {
    if (!_recorder) return true;
    std::string error;
    if (!_recorder->Write(_options.Record, _engine->GetTime().RealTime(), error)) {
        std::fprintf(stderr, "skerry: --record: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool Runner::WriteReport() {
    if (_options.Out.empty()) return true;
    nlohmann::json report = nlohmann::json::object();
    report["version"] = 1;
    report["seed"] = _seed;
    report["frames"] = _engine->GetTime().FrameCount();
    report["shownFrames"] = _shownFrames;
    report["snapshots"] = _snapshots;
    report["final"] = _engine->StateSnapshot();
    std::string error;
    const engine::Report& events = _engine->GetReport();
    auto produce = [&](const engine::ByteSink& sink, std::string& why) {
        return events.Write(std::move(report), sink, why);
    };
    if (!engine::WriteOutputFile(_options.Out, produce, error)) {
        std::fprintf(stderr, "skerry: --out: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace skerry_app
