// The game start, headless: state timeline, purse, ship, tiles, the squad ashore, a new game after ExitGame.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/InterfacePass.h"
#include "game/Agent.h"
#include "game/GameScenes.h"
#include "game/Map.h"
#include "game/Tile.h"
#include "managers/AgentManager.h"
#include "managers/FXManager.h"
#include "managers/GameManager.h"
#include "managers/SoundManager.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"
#include "util/Atlas.h"

using namespace engine;
using skerry::GameManager;

namespace {

class GameStartTest : public skerry_test::GameTest {
protected:
    // Real time of the n-th "state" event with this value, or -1.
    double StateTime(const std::string& value, int nth = 0) const {
        for (auto& e : _engine->GetReport().Events())
            if (e["kind"] == "state" && e["value"] == value && nth-- == 0) return e["t"].get<double>();
        return -1;
    }
    template <class T>
    int CountInPersistent() {
        int n = 0;
        for (int i = 0; i < _engine->PersistentScene().RootCount(); ++i)
            n +=
                static_cast<int>(_engine->PersistentScene().Root(i)->GetComponentsInChildren<T>(true).size());
        return n;
    }
};

TEST_F(GameStartTest, InitThenDockingThenExploreWithThirtyCoins) {
    StepSeconds(0.5);
    double init = StateTime("Init");
    ASSERT_GE(init, 0);
    EXPECT_EQ(GameManager::s_GameState, skerry::GameState::Init);
    nlohmann::json s = _engine->StateSnapshot();
    EXPECT_EQ(s["coins"], 30);
    EXPECT_EQ(s["coinLabel"], "30");
    EXPECT_TRUE(s["coinCounterVisible"].get<bool>());
    EXPECT_EQ(s["camera"]["orthoSize"], 7.0);
    ASSERT_EQ(s["tiles"].size(), 54u);

    // The ship docks 2 s after the map's start-up, Explore follows 1 s later.
    while (_engine->GetTime().RealTime() < init + 2.0 - 1e-6) _engine->Frame();
    s = _engine->StateSnapshot();
    EXPECT_NEAR(s["ship"]["pos"][0].get<double>(), 0.0, 1e-4);
    EXPECT_NEAR(s["ship"]["pos"][2].get<double>(), -4.6, 1e-4);
    EXPECT_LT(StateTime("Explore"), 0);
    StepSeconds(1.1);
    EXPECT_NEAR(StateTime("Explore"), init + 3.0, 1.0 / 30 + 1e-6);
    EXPECT_EQ(GameManager::s_GameState, skerry::GameState::Explore);
}

TEST_F(GameStartTest, TilesShowWhatTheTemplateSays) {
    StepSeconds(0.5);
    nlohmann::json s = _engine->StateSnapshot();
    auto tile = [&](int x, int y) { return s["tiles"][static_cast<size_t>(y * 6 + x)]; };
    EXPECT_EQ(tile(2, 0)["type"], "land");
    EXPECT_TRUE(tile(2, 0)["walkable"].get<bool>());
    EXPECT_EQ(tile(2, 0)["island"], "2x2_01_2");  // the lower left of the one starting island
    EXPECT_EQ(tile(0, 0)["type"], "empty");
    EXPECT_TRUE(tile(0, 0)["island"].is_null());
    EXPECT_FALSE(tile(0, 0)["walkable"].get<bool>());
    EXPECT_EQ(tile(0, 1)["contents"], "enemies");
    EXPECT_EQ(tile(0, 1)["skulls"], 3);
    EXPECT_EQ(tile(1, 3)["skulls"], 4);
    EXPECT_EQ(tile(5, 5)["skulls"], 4);
    EXPECT_EQ(tile(5, 7)["contents"], "reward");
    EXPECT_TRUE(tile(5, 7)["chest"].get<bool>());
    EXPECT_EQ(tile(4, 7)["skulls"], 3);  // the chest's guard, on the same island
    EXPECT_EQ(tile(3, 5)["contents"], "boss");
    EXPECT_EQ(tile(0, 8)["contents"], "exit_l");
}

TEST_F(GameStartTest, BossWaitsUnlistedAndTheShipUnloadsTwoTroopsThatWalkToTheStart) {
    StepSeconds(0.5);
    nlohmann::json s = _engine->StateSnapshot();
    ASSERT_FALSE(s["boss"].is_null());
    EXPECT_EQ(s["lists"]["agents"], 0);
    ASSERT_EQ(s["troops"].size(), 1u);
    EXPECT_EQ(s["troops"][0]["type"], "EnemyBoss");
    EXPECT_FALSE(s["troops"][0]["listed"].get<bool>());
    EXPECT_EQ(s["troops"][0]["pos"], nlohmann::json::array({0.0, 0.0, 2.5}));

    StepSeconds(6);
    std::vector<nlohmann::json> spawns;
    std::vector<double> plops;
    for (auto& e : _engine->GetReport().Events()) {
        if (e["kind"] == "spawn" && e["listed"].get<bool>()) spawns.push_back(e);
        if (e["kind"] == "sound" && e["name"] == "plop1") {
            EXPECT_NEAR(e["pitch"].get<double>(), 1.2, 1e-6);
            plops.push_back(e["t"].get<double>());
        }
    }
    ASSERT_EQ(spawns.size(), 2u);
    EXPECT_EQ(spawns[0]["type"], "PlayerMelee1");
    EXPECT_EQ(spawns[1]["type"], "PlayerRange1");
    EXPECT_NEAR(spawns[1]["t"].get<double>() - spawns[0]["t"].get<double>(), 0.3, 1.0 / 30 + 1e-6);
    ASSERT_EQ(plops.size(), 2u);
    EXPECT_EQ(plops[0], spawns[0]["t"].get<double>());

    s = _engine->StateSnapshot();
    EXPECT_EQ(s["lists"]["player"], 2);
    for (auto& t : s["troops"]) {
        if (!t["isPlayer"].get<bool>() || !t["listed"].get<bool>()) continue;  // not the shop's
        double dx = t["pos"][0].get<double>() - 0.0, dz = t["pos"][2].get<double>() - (-2.2);
        // The first at the start, the second a step (0.35) behind; each stops a little short.
        EXPECT_LE(std::sqrt(dx * dx + dz * dz), 0.35 + 0.2) << t.dump();
        EXPECT_EQ(t["state"], "Move");
    }
}

// Off the ship the squad waits in a line, in the order it landed, as it walks up: the first troop at the
// start point, the archer behind it towards the landing point, and nobody pushing. On these seeds the
// troops used to head for points of their own around the start, and the archer, landing last, walked
// round the other to stand beside or ahead of it: a squad that had waited met the first fight archer first.
TEST(GameStartLineTest, TheTroopsOffTheShipWaitInLineInTheOrderTheyLandedAndStandStill) {
    for (uint64_t seed : {1u, 2u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        skerry_test::TempDir dir;
        auto e = skerry_test::MakeGameEngine(dir.Path(), seed);
        for (int i = 0; i < 7 * 30; ++i) e->Frame();  // docked at 2 s, the second troop ashore by 3 s
        const skerry::Map* map = GameManager::s_Instance->Map.Get();
        ASSERT_TRUE(map);
        Vec3 start = map->StartPosition, landing = map->SpawnPosition;
        auto& squad = skerry::AgentManager::s_Instance->AgentsPlayer;
        ASSERT_EQ(squad.size(), 2u);
        skerry::Agent* first = squad[0].Get();
        skerry::Agent* second = squad[1].Get();
        ASSERT_TRUE(first && second);
        ASSERT_EQ(first->Data.Type, skerry::AgentType::PlayerMelee1);
        ASSERT_EQ(second->Data.Type, skerry::AgentType::PlayerRange1);
        Vec3 a = first->Object().Position(), b = second->Object().Position();
        EXPECT_LT(Vec3::Distance(a, start), 0.15f) << "the first stands at the start";
        // Both on the line from the start to the landing point, which runs straight down the map here.
        ASSERT_NEAR(start.x, landing.x, 1e-4f);
        EXPECT_NEAR(a.x, start.x, 0.03f);
        EXPECT_NEAR(b.x, start.x, 0.03f);
        EXPECT_LT(Vec3::Distance(b, landing), Vec3::Distance(a, landing) - 2 * 0.14f)
            << "the archer a troop's width or more behind";
        for (int i = 0; i < 30; ++i) e->Frame();
        EXPECT_LT(Vec3::Distance(first->Object().Position(), a), 1e-3f) << "standing still";
        EXPECT_LT(Vec3::Distance(second->Object().Position(), b), 1e-3f) << "standing still";
        e.reset();
    }
}

// The boss waits at a fixed point near the top edge of its island; only its picture stands lower, on
// the island, and the point it fights from is unchanged.
TEST_F(GameStartTest, TheWaitingBossIsDrawnOnItsIsland) {
    StepSeconds(4);
    skerry::Agent* boss = skerry::AgentManager::s_Instance->Boss.Get();
    ASSERT_TRUE(boss && boss->_modelParent);
    skerry::Tile* island = nullptr;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 6; ++x)
            if (skerry::Tile* t = GameManager::s_Instance->Map->TileAt({x, y});
                t && t->Contents == skerry::TileContents::boss)
                island = t;
    ASSERT_TRUE(island);
    float middle = island->Object().Position().z;
    EXPECT_NEAR(boss->Object().Position().z, 2.5f, 1e-4f);
    float feet = boss->_modelParent->Position().z;
    EXPECT_LT(feet, middle) << "drawn on the lower half of its tile";
    EXPECT_GT(feet, middle - 0.5f);
}

// Drawn edges along z (up the screen) of a sprite as it shows in the world.
std::pair<float, float> SpanZ(const SpriteRenderer& r) {
    const Sprite& s = *r.GetSprite();
    float scale = r.Object().LossyScale().z;
    float bottom = r.Object().Position().z - s.Pivot().y * s.WorldSize().y * scale;
    return {bottom, bottom + s.WorldSize().y * scale};
}

TEST_F(GameStartTest, TheDockedShipStaysClearOfTheShop) {
    StepSeconds(3.2);  // docked; the shop has drawn and is open
    skerry::Ship* ship = GameManager::s_Instance->Map->Ship.Get();
    ASSERT_TRUE(ship);
    auto* hull = ship->Object().GetComponentInChildren<SpriteRenderer>();
    ASSERT_TRUE(hull && hull->GetSprite());
    float shopTop = -1e9f;
    for (SpriteRenderer* frame :
         GameManager::s_Instance->ShopTransform->GetComponentsInChildren<SpriteRenderer>(true)) {
        if (frame->GetSprite() && frame->GetSprite()->Name() == "shop_slot")
            shopTop = std::max(shopTop, SpanZ(*frame).second);
    }
    ASSERT_GT(shopTop, -1e9f) << "the slots' frames outlive the draw";
    EXPECT_GT(SpanZ(*hull).first, shopTop) << "the hull's lowest pixel row above the slots' frames";
}

TEST_F(GameStartTest, ExitGameStartsAFreshGameAndKeepsOnePersistentObject) {
    StepSeconds(4);
    EXPECT_EQ(CountInPersistent<skerry::SoundManager>(), 1);
    GameManager::s_Player->SoftCoins = 12;
    GameManager::s_Instance->ExitGame();
    StepSeconds(0.5);
    EXPECT_EQ(CountInPersistent<skerry::SoundManager>(), 1);
    EXPECT_EQ(CountInPersistent<skerry::FXManager>(), 1);
    EXPECT_EQ(GameManager::s_GameState, skerry::GameState::Init);
    EXPECT_EQ(GameManager::s_Player->SoftCoins, 30);
    EXPECT_EQ(GameManager::s_MapCount, 0);
    EXPECT_GE(StateTime("Init", 1), 4.0);
}

// Events of a run, with the boot screen's own scene event left out and times in frames since the game
// scene's load. Frame numbers are dropped (a load inside a frame and one before the first are numbered
// differently), and so are object ids (the boot scene's objects took some).
std::vector<nlohmann::json> GameTimeline(Engine& e) {
    std::vector<nlohmann::json> out;
    double start = -1;
    for (nlohmann::json ev : e.GetReport().Events()) {
        if (ev["kind"] == "scene" && ev["name"] == skerry::k_BootScene) continue;
        if (start < 0) start = ev["t"].get<double>();
        ev["t"] = std::lround((ev["t"].get<double>() - start) * 30);
        ev.erase("frame");
        ev.erase("id");
        out.push_back(ev);
    }
    return out;
}

// The report's state without the clocks, and without object ids ("boss" is one).
nlohmann::json GameState(Engine& e) {
    nlohmann::json s = e.StateSnapshot();
    for (const char* field : {"t", "gameTime", "frame", "boss"}) s.erase(field);
    std::function<void(nlohmann::json&)> dropIds = [&](nlohmann::json& j) {
        if (j.is_object()) j.erase("id");
        if (j.is_structured())
            for (auto& v : j) dropIds(v);
    };
    dropIds(s);
    return s;
}

// The boot screen comes first and goes once: the first game's timeline is the one a direct start gives,
// 33 frames (1.1 s) later, and a new game reloads the game scene without it.
TEST(GameStartBootTest, TheBootScreenDelaysTheFirstGameAndChangesNothingElse) {
    skerry_test::TempDir dir;
    std::vector<nlohmann::json> direct;
    nlohmann::json directState;
    {
        auto e = skerry_test::MakeGameEngine(dir.Path() / "direct", 3);
        for (int i = 0; i < 8 * 30; ++i) e->Frame();
        direct = GameTimeline(*e);
        directState = GameState(*e);
    }
    auto e = skerry_test::MakeGameEngine(dir.Path() / "boot", 3, false);
    skerry::RegisterGame(*e);
    e->LoadScene(skerry::k_BootScene);
    for (int i = 0; i < 33 + 8 * 30; ++i) e->Frame();
    const auto& events = e->GetReport().Events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0]["name"], skerry::k_BootScene);
    EXPECT_EQ(events[1]["name"], skerry::k_FirstScene);
    EXPECT_NEAR(events[1]["t"].get<double>(), 1.1, 1e-6);
    std::vector<nlohmann::json> booted = GameTimeline(*e);
    ASSERT_GT(direct.size(), 10u);
    ASSERT_EQ(booted.size(), direct.size());
    for (size_t i = 0; i < direct.size(); ++i) ASSERT_EQ(booted[i], direct[i]) << "event " << i;
    nlohmann::json bootedState = GameState(*e);
    EXPECT_TRUE(bootedState == directState) << nlohmann::json::diff(directState, bootedState).dump();

    GameManager::s_Instance->ExitGame();
    for (int i = 0; i < 15; ++i) e->Frame();
    int boots = 0, games = 0;
    for (const auto& ev : e->GetReport().Events()) {
        boots += ev["kind"] == "scene" && ev["name"] == skerry::k_BootScene;
        games += ev["kind"] == "scene" && ev["name"] == skerry::k_FirstScene;
    }
    EXPECT_EQ(boots, 1);
    EXPECT_EQ(games, 2);
    EXPECT_EQ(GameManager::s_GameState, skerry::GameState::Init);
    // The persistent object made by the first game is the only one, and nothing of the boot scene stayed.
    ASSERT_EQ(e->PersistentScene().RootCount(), 1);
    EXPECT_NE(e->PersistentScene().Root(0)->GetComponentInChildren<skerry::SoundManager>(true), nullptr);
    e.reset();
}

// Between the boot screen and a game, and between a game and the next, every picture painted is the
// last scene as it was or the new game built: its map's tiles laid out and the purse on the counter.
TEST(GameStartPictureTest, NoPictureShowsAGameStillBeingBuilt) {
    skerry_test::TempDir dir;
    auto e = skerry_test::MakeGameEngine(dir.Path(), 3, false);
    skerry::RegisterGame(*e);
    std::string error;
    auto target = engine::OffscreenTarget::Create(540, 960, error);
    ASSERT_TRUE(target) << error;
    engine::Renderer renderer(*e, target->Sdl(), {engine::InterfaceDrawPass(*e)});
    renderer.SetDrawEveryFrame(true);
    e->LoadScene(skerry::k_BootScene);
    auto built = [] {
        GameManager* gm = GameManager::s_Instance.Get();
        engine::Label* coins = gm ? gm->CoinLabel.Get() : nullptr;
        return gm && gm->Map && gm->Map->TileAt({0, 0}) && gm->Map->TileAt({5, 8}) && coins &&
               coins->Object().Parent()->ActiveInHierarchy() && coins->Text == "30";
    };
    for (int game = 0; game < 2; ++game) {
        SCOPED_TRACE(game == 0 ? "from the boot screen" : "a new game after the last");
        if (game == 1) GameManager::s_Instance->ExitGame();
        int gameFrames = 0;
        int shownBuilt = 0;
        for (int i = 0; i < 33 + 60; ++i) {
            e->Frame();
            const bool painted = renderer.TakeRendered();
            if (e->ActiveScene().Name() != skerry::k_FirstScene) continue;
            // A load replaces the scene at the end of its frame, after that frame's picture.
            if (++gameFrames > 1) {
                if (painted) {
                    EXPECT_TRUE(built()) << "frame " << i;
                }
                shownBuilt += painted && built();
            }
        }
        EXPECT_GT(shownBuilt, 30);
    }
    e.reset();
}

}  // namespace
