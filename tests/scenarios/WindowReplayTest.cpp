// A person's game in the program's own window, recorded with --record beside its --out report, then
// replayed headless from the recording: the same events and the same final state. xdotool plays at a
// person's pace (drags of about a second, a second's look over the tile before each drop). Runs only
// when SKERRY_WINDOW_TEST=1 and DISPLAY is set (see support/WindowTests.h).
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Bot.h"
#include "app/Runner.h"
#include "app/ScreenTargets.h"
#include "engine/render/Window.h"
#include "game/Map.h"
#include "game/Tile.h"
#include "managers/GameManager.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"
#include "support/Reports.h"
#include "support/RunProgram.h"
#include "support/WindowRun.h"
#include "support/WindowTests.h"
#include "ui/PauseMenu.h"
#include "ui/SpeedButton.h"

namespace {

using skerry::GameManager;

class WindowReplayTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (_driver.joinable()) _driver.join();
        _runner.reset();
    }

    // Window passes (about 1/30 s each) until `done` holds or `passes` have run; false if not done.
    bool PumpUntil(const std::function<bool()>& done, int passes) {
        return skerry_test::PumpUntil(*_runner, done, passes);
    }
    // `passes` window passes; false as soon as the run ends.
    bool Pump(int passes) {
        for (int i = 0; i < passes; ++i)
            if (!_runner->WindowPass()) return false;
        return true;
    }
    void Xdotool(const std::string& args) {
        std::string cmd = "xdotool " + args;
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    std::string ScreenPoint(engine::Vec2 view) {
        return skerry_test::XScreenPoint(_runner->GetWindow().Handle(), view);
    }

    // Waits until the shop's pieces and the camera have lain still for half a second with the whole map
    // in view, as a player waits to see where to drop; then the best placement the bot's scoring finds.
    bool WaitForAPlacement(skerry_app::BotChoice& choice) {
        std::vector<float> last;
        int still = 0;
        auto settled = [&] {
            GameManager* gm = GameManager::s_Instance.Get();
            std::vector<float> now;
            engine::Vec2 p;
            std::string why;
            bool ready = gm && gm->ShopOpen() && GameManager::s_GameState != skerry::GameState::GameOver;
            for (const char* slot : {"A", "B"})
                if (ready && skerry_app::SlotPiecePoint(slot, p, why)) now.insert(now.end(), {p.x, p.y});
            for (engine::Vec2i corner : {engine::Vec2i{0, 0}, engine::Vec2i{5, 8}}) {
                ready = ready && skerry_app::TilePoint(corner, p, why) && p.x >= 0 && p.y >= 0 &&
                        p.x <= 540 && p.y <= 960;
                if (ready) now.insert(now.end(), {p.x, p.y});
            }
            still = ready && !now.empty() && now == last ? still + 1 : 0;
            last = now;
            return still >= 15;
        };
        if (!PumpUntil(settled, 30 * 20)) return false;
        std::optional<skerry_app::BotView> view = skerry_app::Bot::Look();
        if (!view) return false;
        std::vector<skerry_app::BotChoice> choices = skerry_app::ScorePlacements(*view);
        if (choices.empty()) return false;
        choice = *std::max_element(choices.begin(), choices.end(),
                                   [](const auto& a, const auto& b) { return a.Score < b.Score; });
        return true;
    }

    // Drags the slot's piece onto the tile as a hand does: press, a second's carry in 30 moves, a second
    // held still over the tile, release; the window runs meanwhile. False if the run ended.
    bool SlowDrag(const skerry_app::BotChoice& choice) {
        engine::Vec2 from;
        engine::Vec2 to;
        std::string why;
        EXPECT_TRUE(skerry_app::SlotPiecePoint(choice.Slot, from, why)) << why;
        EXPECT_TRUE(skerry_app::TilePoint(choice.Tile, to, why)) << why;
        std::string moves = "xdotool mousemove " + ScreenPoint(from) + " sleep 0.3 mousedown 1 sleep 0.1";
        constexpr int k_Moves = 30;
        for (int i = 1; i <= k_Moves; ++i)
            moves += " mousemove " + ScreenPoint(from + (to - from) * (static_cast<float>(i) / k_Moves)) +
                     " sleep 0.033";
        moves += " sleep 1 mouseup 1";
        std::printf("  drag slot %s to tile (%d, %d): view (%.0f, %.0f) to (%.0f, %.0f)\n",
                    choice.Slot.c_str(), choice.Tile.X, choice.Tile.Y, static_cast<double>(from.x),
                    static_cast<double>(from.y), static_cast<double>(to.x), static_cast<double>(to.y));
        std::atomic<bool> done{false};
        _driver = std::thread([moves, &done] {
            (void)std::system(moves.c_str());
            done = true;
        });
        // The xdotool run takes about 2.5 s; then a few passes for the release to be taken.
        bool over = PumpUntil([&] { return done.load(); }, 30 * 10);
        _driver.join();
        return over && Pump(10);
    }

    skerry_test::TempDir _dir;
    std::unique_ptr<skerry_app::Runner> _runner;
    std::thread _driver;
};

std::vector<nlohmann::json> OfKind(const nlohmann::json& report, const std::string& kind) {
    std::vector<nlohmann::json> out;
    for (const auto& e : report["events"])
        if (e["kind"] == kind) out.push_back(e);
    return out;
}

TEST_F(WindowReplayTest, APersonsGameRecordedInTheWindowReplaysHeadlessToTheSameEventsAndState) {
    if (std::string why = skerry_test::WindowTestSkipReason(); !why.empty()) GTEST_SKIP() << why;

    // The player's stored choices: music off and a best run of three. The headless replay starts from
    // fresh settings, so only the recording can carry them there.
    const std::filesystem::path settings = _dir.Path() / "settings.json";
    std::ofstream(settings) << R"([{"Key": "MUSIC_ON", "Value": 0}, {"Key": "BEST_RUN", "Value": 3}])";
    const std::filesystem::path record = _dir.Path() / "game.script.json";
    const std::filesystem::path windowReport = _dir.Path() / "window.json";
    skerry_app::CommandLine options;
    options.Settings = settings.string();
    options.Seed = 3;
    options.Record = record.string();
    options.Out = windowReport.string();
    _runner = std::make_unique<skerry_app::Runner>(options);
    int status = 0;
    ASSERT_TRUE(_runner->OpenWindow(status)) << status;
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    const std::string id = skerry_test::XWindowId(_runner->GetWindow().Handle());
    ASSERT_FALSE(id.empty());
    Xdotool("windowfocus --sync " + id);

    // Two pieces, each placed when the shop and the camera have settled; the first reveals a fight,
    // and F fast-forwards it once it has begun.
    skerry_app::BotChoice choice;
    ASSERT_TRUE(WaitForAPlacement(choice)) << "the shop never settled with a piece that fits";
    ASSERT_TRUE(SlowDrag(choice));
    skerry::Map* map = GameManager::s_Instance->Map.Get();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->TileAt(choice.Tile)->Type, skerry::TileType::land) << "the first drop did not land";
    ASSERT_TRUE(PumpUntil([] { return GameManager::s_GameState == skerry::GameState::Combat; }, 30 * 10))
        << "the first placement started no fight";
    Xdotool("key --window " + id + " f");
    ASSERT_TRUE(PumpUntil([] { return skerry::SpeedButton::Speed() == 2; }, 30 * 2)) << "F did not speed up";
    ASSERT_TRUE(WaitForAPlacement(choice)) << "the shop never came back with a piece that fits";
    ASSERT_TRUE(SlowDrag(choice));
    EXPECT_EQ(map->TileAt(choice.Tile)->Type, skerry::TileType::land) << "the second drop did not land";

    // The window hidden and shown again leaves the game paused behind its menu; Up and Return press Quit.
    Xdotool("windowunmap --sync " + id);
    ASSERT_TRUE(PumpUntil([&] { return !_runner->GetWindow().Shown(); }, 30));
    Xdotool("windowmap --sync " + id);
    Xdotool("windowfocus --sync " + id);
    ASSERT_TRUE(PumpUntil([] { return skerry::PauseMenu::OpenMenu() != nullptr; }, 30 * 3))
        << "the hidden window did not pause the game";
    Xdotool("key --window " + id + " Up Return");
    EXPECT_FALSE(Pump(30 * 3)) << "Quit did not end the run";
    ASSERT_EQ(_runner->CloseWindow(), 0);
    const long windowFrames = _runner->GetEngine().GetTime().FrameCount();
    _runner.reset();

    // The recording holds the run's start and every kind of input the player gave.
    const nlohmann::json script = nlohmann::json::parse(skerry_test::ReadAll(record));
    EXPECT_EQ(script["seed"], 3);
    EXPECT_EQ(script["settings"], nlohmann::json({{"BEST_RUN", 3}, {"MUSIC_ON", 0}}));
    EXPECT_EQ(script["fullscreen"], false);
    EXPECT_NEAR(script["seconds"].get<double>(), static_cast<double>(windowFrames) / 30, 1e-6);
    std::map<std::string, int> phases;
    std::vector<std::string> keys;
    int leaves = 0;
    for (const auto& a : script["actions"]) {
        if (a.contains("pointer")) ++phases[a["pointer"]["phase"].get<std::string>()];
        if (a.contains("key")) keys.push_back(a["key"]);
        if (a.contains("leave")) ++leaves;
    }
    EXPECT_EQ(phases["down"], 2);
    EXPECT_EQ(phases["up"], 2);
    EXPECT_GE(phases["move"], 60);
    EXPECT_GE(phases["cancel"], 1);  // hiding the window lets go of the pointer
    EXPECT_EQ(keys, (std::vector<std::string>{"F", "Up", "Return"}));
    EXPECT_EQ(leaves, 1);

    skerry_test::RunResult replay = skerry_test::RunSkerry(
        "--headless --script " + record.string() + " --out " + (_dir.Path() / "replay.json").string());
    ASSERT_EQ(replay.status, 0) << replay.output;
    const nlohmann::json window = nlohmann::json::parse(skerry_test::ReadAll(windowReport));
    const nlohmann::json headless = nlohmann::json::parse(skerry_test::ReadAll(_dir.Path() / "replay.json"));

    // What the player did, in the window's own report: two drops paid for, a fight, the pause.
    int placed = 0;
    for (const auto& e : OfKind(window, "place")) placed += e["ok"] == true ? 1 : 0;
    EXPECT_EQ(placed, 2);
    bool fought = false;
    for (const auto& e : OfKind(window, "state")) fought = fought || e["value"] == "Combat";
    EXPECT_TRUE(fought);
    EXPECT_FALSE(OfKind(window, "menu").empty());
    EXPECT_EQ(window["final"]["music"], false);
    EXPECT_EQ(window["final"]["bestRun"], 3);

    // The replay is the same game, event for event and in its final state. Nothing is left out: the
    // window's run logs no event of its own (its drawing, sound device and placement are not events).
    EXPECT_EQ(skerry_test::ReportDifference(window, headless), "");
    std::printf("  %zu events, %ld frames, %zu recorded actions\n", window["events"].size(), windowFrames,
                script["actions"].size());
}

}  // namespace
