// The real game in a real window on an X display: xdotool's pointer drags the shop's piece onto the map.
// It moves the display's real pointer, so it runs only when SKERRY_WINDOW_TEST=1 and DISPLAY is set
// (scripts/test.sh starts an Xvfb for it when there is no display).
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ScreenTargets.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/input/EventPump.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "engine/ui/InterfacePass.h"
#include "game/GameScenes.h"
#include "game/Map.h"
#include "game/Piece.h"
#include "managers/AgentManager.h"
#include "managers/GameManager.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"
#include "support/WindowTests.h"
#include "ui/HoverCard.h"

namespace {

using namespace engine;
using skerry::GameManager;

constexpr int k_Width = Screen::k_DefaultWidth;
constexpr int k_Height = Screen::k_DefaultHeight;

class WindowGameTest : public ::testing::Test {
protected:
    void TearDown() override {
        _renderer.reset();
        _input.reset();
        _window.reset();
        _engine.reset();
    }

    // Makes what the program makes, in the order it makes them (engine, screen, input, then the game
    // and its scene), and opens a real window on the X display with a renderer drawing every frame.
    void OpenGame(const char* title) {
        _engine = skerry_test::MakeGameEngine(_dir.Path() / "config", 1, false);
        Screen::SetSize(k_Width, k_Height);
        _input = std::make_unique<Input>(*_engine);
        skerry::RegisterGame(*_engine);
        _engine->LoadScene(skerry::k_FirstScene);
        std::string error;
        _window = Window::Open(title, k_Width, k_Height, error);
        ASSERT_TRUE(_window) << error;
        // A DISPLAY that names no server gives SDL's off-screen driver, which xdotool cannot reach.
        ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
        _renderer =
            std::make_unique<Renderer>(*_engine, _window->Sdl(), std::vector{InterfaceDrawPass(*_engine)});
        _renderer->SetDrawEveryFrame(true);
    }

    // One frame as the window loop runs it, held to the fixed step in real time so the game moves at
    // the pace a player sees while xdotool's sleeps pass.
    void PumpFrame() {
        auto start = std::chrono::steady_clock::now();
        PumpEvents(*_window, _input.get());
        _engine->Frame();
        if (_renderer->TakeRendered()) _window->Present();
        auto step = std::chrono::duration<double>(_engine->GetTime().Step());
        std::this_thread::sleep_until(start +
                                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(step));
    }

    // The piece waiting in shop slot A, or null.
    static skerry::Piece* SlotAPiece() {
        GameManager* gm = GameManager::s_Instance.Get();
        SceneObject* parent = gm ? gm->ShopPieceAParent.Get() : nullptr;
        for (int i = 0; parent && i < parent->ChildCount(); ++i)
            if (!parent->Child(i)->IsDestroyPending())
                if (auto* p = parent->Child(i)->GetComponent<skerry::Piece>()) return p;
        return nullptr;
    }

    // Plays on until the ship has docked and the two troops stand still on the starting land.
    void PumpUntilDocked() {
        for (int frame = 0; frame < 30 * 10 && GameManager::s_GameState != skerry::GameState::Explore;
             ++frame)
            PumpFrame();
        for (int frame = 0; frame < 45; ++frame) PumpFrame();
        ASSERT_EQ(GameManager::s_GameState, skerry::GameState::Explore);
    }

    // A logical view point as a point of the X screen: the view is letterboxed into the window.
    std::string ScreenPoint(Vec2 view) const { return skerry_test::XScreenPoint(_window->Handle(), view); }

    skerry_test::TempDir _dir;
    std::unique_ptr<Engine> _engine;
    std::unique_ptr<Window> _window;
    std::unique_ptr<Input> _input;
    std::unique_ptr<Renderer> _renderer;
};

TEST_F(WindowGameTest, XdotoolDragPlacesTheShopPieceOnTheMap) {
    if (std::string why = skerry_test::WindowTestSkipReason(); !why.empty()) GTEST_SKIP() << why;

    ASSERT_NO_FATAL_FAILURE(OpenGame("Skerry window game test"));
    std::string error;

    // The ship docks, Explore begins and the shop slides in; wait until the piece and the map lie still.
    GameManager* gm = nullptr;
    skerry::Map* map = nullptr;
    Vec2 from;
    Vec2 lastFrom{-1, -1};
    int still = 0;
    for (int frame = 0; frame < 30 * 10 && still < 10; ++frame) {
        PumpFrame();
        gm = GameManager::s_Instance.Get();
        map = gm ? gm->Map.Get() : nullptr;
        std::string why;
        if (GameManager::s_GameState != skerry::GameState::Explore || !gm || !gm->ShopOpen() || !map ||
            !skerry_app::SlotPiecePoint("A", from, why)) {
            still = 0;
            continue;
        }
        still = (from.x == lastFrom.x && from.y == lastFrom.y) ? still + 1 : 0;
        lastFrom = from;
    }
    ASSERT_EQ(GameManager::s_GameState, skerry::GameState::Explore);
    ASSERT_TRUE(gm && map && gm->ShopOpen());
    ASSERT_EQ(still, 10) << "the shop's piece never came to rest";
    skerry::Piece* piece = SlotAPiece();
    ASSERT_NE(piece, nullptr);
    const int price = piece->Price;

    // The first tile, row by row, where the piece's centre may go; asking paints a ghost, so clear it.
    Vec2i tile{-1, -1};
    for (int y = 0; y < skerry::Map::k_mapSizeY && tile.X < 0; ++y)
        for (int x = 0; x < skerry::Map::k_mapSizeX && tile.X < 0; ++x)
            if (map->CanAddPiece({x, y}, *piece)) tile = {x, y};
    map->ClearGhosts();
    ASSERT_GE(tile.X, 0) << "slot A's piece fits nowhere";
    Vec2 to;
    std::string why;
    ASSERT_TRUE(skerry_app::TilePoint(tile, to, why)) << why;
    ASSERT_EQ(map->TileAt(tile)->Type, skerry::TileType::empty);
    const int coinsBefore = GameManager::s_Player->SoftCoins;
    std::printf("  slot A piece (price %d) at view (%.0f, %.0f), tile (%d, %d) at view (%.0f, %.0f)\n", price,
                static_cast<double>(from.x), static_cast<double>(from.y), tile.X, tile.Y,
                static_cast<double>(to.x), static_cast<double>(to.y));

    // Press on the piece, carry it over the tile in steps as a hand would, hold it there while the main
    // thread takes a picture, then let go.
    std::string carry = "xdotool mousemove " + ScreenPoint(from) + " sleep 0.2 mousedown 1 sleep 0.1";
    constexpr int k_Steps = 8;
    for (int i = 1; i <= k_Steps; ++i)
        carry += " mousemove " + ScreenPoint(from + (to - from) * (static_cast<float>(i) / k_Steps)) +
                 " sleep 0.05";
    carry += " sleep 0.3";
    std::atomic<bool> over{false};
    std::atomic<bool> pictured{false};
    std::atomic<bool> released{false};
    std::thread driver([&] {
        (void)std::system(carry.c_str());
        over = true;
        for (int i = 0; i < 500 && !pictured; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        (void)std::system("xdotool mouseup 1");
        released = true;
    });
    bool heldOver = false;
    bool ghostFits = false;
    Vec2 heldAt;
    Vec2 pointerAt;
    // Where the piece was drawn in each frame the pointer held it, to see it follow without jumps back.
    std::vector<float> trail;
    for (int frame = 0; frame < 30 * 20 && !released; ++frame) {
        PumpFrame();
        Vec2 drawn;
        std::string ignored;
        if (_input->Held() && skerry_app::SlotPiecePoint("A", drawn, ignored)) {
            Vec2 gone = drawn - from;
            trail.push_back(std::sqrt(gone.x * gone.x + gone.y * gone.y));
        }
        if (over && !pictured) {
            heldOver = _input->Held();
            ghostFits = map->GhostFits();
            pointerAt = _input->PointerPosition();
            (void)skerry_app::SlotPiecePoint("A", heldAt, ignored);
            std::filesystem::path shot =
                skerry_test::WindowShotPath(_dir.Path(), "window-game-drag.png", "game-drag");
            EXPECT_TRUE(_renderer->SavePng(shot, error)) << error;
            pictured = true;
        }
    }
    driver.join();
    for (int frame = 0; frame < 30; ++frame) PumpFrame();
    std::filesystem::path shot = skerry_test::WindowShotPath(_dir.Path(), "window-game.png", "game");
    EXPECT_TRUE(_renderer->SavePng(shot, error)) << error;
    std::printf("  held over the tile: pointer at (%.0f, %.0f), piece centre at (%.0f, %.0f), ghost %s\n",
                static_cast<double>(pointerAt.x), static_cast<double>(pointerAt.y),
                static_cast<double>(heldAt.x), static_cast<double>(heldAt.y),
                ghostFits ? "fits" : "does not fit");

    // While held over the tile, the player saw the pointer there and a ghost saying it fits.
    EXPECT_TRUE(heldOver);
    EXPECT_NEAR(pointerAt.x, to.x, 2);
    EXPECT_NEAR(pointerAt.y, to.y, 2);
    EXPECT_TRUE(ghostFits);
    // The pointer only ever moved away from the slot, so the piece never came back towards it.
    ASSERT_GE(trail.size(), 5u);
    std::printf("  piece's distance from its slot, in view pixels, frame by frame while held:\n   ");
    for (float d : trail) std::printf(" %.0f", static_cast<double>(d));
    std::printf("\n");
    for (size_t i = 1; i < trail.size(); ++i)
        EXPECT_GE(trail[i], trail[i - 1] - 1) << "frame " << i << " of the drag";

    // One drop, from slot A onto that tile, paid for; the tile is land and the slot is empty.
    int places = 0;
    for (const auto& e : _engine->GetReport().Events()) {
        if (e["kind"] != "place") continue;
        ++places;
        std::printf("  %s\n", e.dump().c_str());
        EXPECT_EQ(e["slot"], "A");
        EXPECT_EQ(e["tile"], nlohmann::json::array({tile.X, tile.Y}));
        EXPECT_EQ(e["ok"], true);
        EXPECT_EQ(e["price"], price);
    }
    EXPECT_EQ(places, 1);
    EXPECT_EQ(GameManager::s_Player->SoftCoins, coinsBefore - price);
    EXPECT_EQ(map->TileAt(tile)->Type, skerry::TileType::land);
    EXPECT_EQ(SlotAPiece(), nullptr);
}

// The mouse, moved over a troop with no button down, shows the troop's card in a real window: SDL's
// motion events reach the hover card as a script's "hover" does.
TEST_F(WindowGameTest, XdotoolHoverOverATroopShowsItsCard) {
    if (std::string why = skerry_test::WindowTestSkipReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_NO_FATAL_FAILURE(OpenGame("Skerry window hover test"));
    std::string error;

    ASSERT_NO_FATAL_FAILURE(PumpUntilDocked());
    skerry::Agent* troop = skerry::AgentManager::s_Instance->AgentsPlayer.front().Get();
    ASSERT_TRUE(troop);
    Vec2 feet = _engine->MainCamera()->WorldToScreen(troop->Object().Position());
    Vec2 body{feet.x, feet.y - 14};

    std::atomic<bool> done{false};
    std::thread driver([&] {
        (void)std::system(("xdotool mousemove " + ScreenPoint(body) + " sleep 0.3").c_str());
        done = true;
    });
    bool shown = false;
    for (int frame = 0; frame < 30 * 10 && !(done && shown); ++frame) {
        PumpFrame();
        shown = skerry::HoverCard::s_Instance && skerry::HoverCard::s_Instance->Shown().has_value();
    }
    driver.join();
    std::filesystem::path shot = skerry_test::WindowShotPath(_dir.Path(), "window-hover.png", "hover");
    EXPECT_TRUE(_renderer->SavePng(shot, error)) << error;
    ASSERT_TRUE(shown) << "no card under the mouse at view (" << body.x << ", " << body.y << ")";
    EXPECT_FALSE(_input->Held());
    EXPECT_EQ(skerry::HoverCard::s_Instance->Shown()->Kind, troop->Data.InternalName);
}

// In the window too the card tells what the exit island, the chest and a shop piece are, under the mouse.
TEST_F(WindowGameTest, XdotoolHoverOverTheExitTheChestAndAPieceShowsWhatEachIs) {
    if (std::string why = skerry_test::WindowTestSkipReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_NO_FATAL_FAILURE(OpenGame("Skerry window hover kinds test"));
    std::string error;
    ASSERT_NO_FATAL_FAILURE(PumpUntilDocked());
    skerry::Map& map = *GameManager::s_Instance->Map;
    skerry::Piece* clone = GameManager::s_Instance->OfferedPiece(false);
    ASSERT_TRUE(clone);
    auto on = [this](const SceneObject& o) { return _engine->MainCamera()->WorldToScreen(o.Position()); };
    struct Case {
        Vec2 at;
        const char* kind;
    };
    // The first map: its exit island at the top left, the chest at the right of the second row.
    const Case cases[] = {{on(map.TileAt({0, 8})->Object()), "exit"},
                          {on(map.TileAt({5, 7})->Object()), "chest"},
                          {on(clone->Cells().front()->Object()), "clone"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::atomic<bool> done{false};
        std::thread driver([&] {
            (void)std::system(("xdotool mousemove " + ScreenPoint(c.at) + " sleep 0.3").c_str());
            done = true;
        });
        std::string kind;
        for (int frame = 0; frame < 30 * 10 && !(done && kind == c.kind); ++frame) {
            PumpFrame();
            const auto& shown = skerry::HoverCard::s_Instance->Shown();
            kind = shown ? shown->Kind : "";
        }
        driver.join();
        EXPECT_EQ(kind, c.kind) << "at view (" << c.at.x << ", " << c.at.y << ")";
    }
    std::filesystem::path shot =
        skerry_test::WindowShotPath(_dir.Path(), "window-hover-piece.png", "hover-piece");
    EXPECT_TRUE(_renderer->SavePng(shot, error)) << error;
}

}  // namespace
