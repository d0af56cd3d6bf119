// The headless and window loops, scripted actions and the report.
#include "app/Runner.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "game/GameScenes.h"

namespace skerry_app {

namespace fs = std::filesystem;

namespace {
// Real time is a sum of fixed steps; an action "at" a round time must not slip a frame.
constexpr double k_epsilon = 1e-6;
// The window loop catches up at most this many steps per displayed frame, so a stall never snowballs.
constexpr int k_maxStepsPerFrame = 5;
constexpr int k_windowWidth = 540;
constexpr int k_windowHeight = 960;
}  // namespace

Runner::Runner(CommandLine options) : _options(std::move(options)) {
    _kinds["snapshot"] = {[](const nlohmann::json& p) -> std::string {
                              return p.is_string() && !p.get<std::string>().empty() ? "" : "must be a non-empty name";
                          },
                          [this](const ScriptAction& a) {
                              _snapshots[a.Payload.get<std::string>()] = _engine->StateSnapshot();
                          }};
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
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    fs::path dir = exe.parent_path();
    for (const fs::path& candidate : {dir / "assets", dir.parent_path() / "share" / "skerry" / "assets"})
        if (fs::is_directory(candidate, ec)) return candidate;
    error = "no assets folder next to the program (looked in " + (dir / "assets").string() + " and " +
            (dir.parent_path() / "share" / "skerry" / "assets").string() + "); use --assets DIR";
    return {};
}

bool Runner::Setup() {
    std::string error;
    if (!_options.Script.empty() && !LoadScript(_options.Script, ActionKinds(), _script, error)) {
        std::fprintf(stderr, "skerry: %s\n", error.c_str());
        return false;
    }
    fs::path assets = FindAssets(_options.Assets, error);
    if (assets.empty()) {
        std::fprintf(stderr, "skerry: %s\n", error.c_str());
        return false;
    }
    _seed = _options.Seed.value_or(_script.Seed.value_or(1));
    _seconds = _options.Seconds.value_or(_script.Seconds.value_or(-1));

    engine::Engine::Options eo;
    eo.Seed = _seed;
    eo.AssetsRoot = assets;
    _engine = std::make_unique<engine::Engine>(eo);
    skerry::RegisterGame(*_engine);
    _engine->LoadScene(skerry::k_FirstScene);
    return true;
}

int Runner::Run() {
    if (!_options.Headless && (!_options.Script.empty() || !_options.Out.empty())) {
        std::fprintf(stderr, "skerry: --script and --out work with --headless only\n");
        return 2;
    }
    if (!_options.Headless) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if ((!display || !*display) && (!wayland || !*wayland)) {
            std::fprintf(stderr, "skerry: no display to open a window on; run \"skerry --headless\" to play without one\n");
            return 1;
        }
    }
    if (!Setup()) return 2;
    return _options.Headless ? RunHeadless() : RunWindow();
}

bool Runner::Finished() const {
    return _seconds >= 0 && _engine->GetTime().RealTime() + k_epsilon >= _seconds;
}

void Runner::PerformDueActions() {
    double now = _engine->GetTime().RealTime();
    while (_nextAction < _script.Actions.size() && _script.Actions[_nextAction].At <= now + k_epsilon) {
        const ScriptAction& a = _script.Actions[_nextAction++];
        _kinds[a.Kind].Perform(a);
    }
}

int Runner::RunHeadless() {
    if (_seconds < 0) _seconds = 10;  // a headless run always ends
    PerformDueActions();
    while (!Finished()) {
        _engine->Frame();
        PerformDueActions();
    }
    // Actions scheduled past the end still run, on the final state, so a snapshot is never silently lost.
    while (_nextAction < _script.Actions.size()) {
        const ScriptAction& a = _script.Actions[_nextAction++];
        _kinds[a.Kind].Perform(a);
    }
    return WriteReport() ? 0 : 1;
}

int Runner::RunWindow() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "skerry: cannot open a window (%s); run \"skerry --headless\" to play without one\n",
                     SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Skerry", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, k_windowWidth,
                                          k_windowHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (!window || !renderer) {
        std::fprintf(stderr, "skerry: cannot open a window (%s); run \"skerry --headless\" to play without one\n",
                     SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    SDL_RenderSetLogicalSize(renderer, k_windowWidth, k_windowHeight);

    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    uint64_t last = SDL_GetPerformanceCounter();
    double accumulator = 0;
    bool quit = false;
    while (!quit && !Finished()) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev))
            if (ev.type == SDL_QUIT) quit = true;
        uint64_t now = SDL_GetPerformanceCounter();
        accumulator += static_cast<double>(now - last) / frequency;
        last = now;
        double step = _engine->GetTime().Step();
        int steps = 0;
        while (accumulator >= step && steps < k_maxStepsPerFrame && !Finished()) {
            _engine->Frame();
            accumulator -= step;
            ++steps;
        }
        if (steps == k_maxStepsPerFrame) accumulator = 0;
        SDL_SetRenderDrawColor(renderer, 0x3d, 0xa5, 0xd9, 0xff);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        // Sleep off the rest of the step; vsync may already have done it.
        double left = step - accumulator - static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
        if (left > 0.002) SDL_Delay(static_cast<uint32_t>((left - 0.001) * 1000));
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

bool Runner::WriteReport() {
    if (_options.Out.empty()) return true;
    nlohmann::json report = nlohmann::json::object();
    report["version"] = 1;
    report["seed"] = _seed;
    report["frames"] = _engine->GetTime().FrameCount();
    report["snapshots"] = _snapshots;
    report["final"] = _engine->StateSnapshot();
    report["events"] = _engine->GetReport().Events();
    fs::path out(_options.Out);
    fs::path tmp = out;
    tmp += ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << report.dump(1) << "\n";
        if (!f.good()) {
            std::fprintf(stderr, "skerry: %s: cannot write the report\n", out.string().c_str());
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, out, ec);
    if (ec) {
        std::fprintf(stderr, "skerry: %s: cannot write the report (%s)\n", out.string().c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

}  // namespace skerry_app
