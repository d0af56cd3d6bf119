// The warning of a drop that would reveal no island: when it shows, and where.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UiRect.h"
#include "game/Map.h"
#include "game/Piece.h"
#include "managers/GameManager.h"
#include "support/ScreenBox.h"
#include "support/SeaMap.h"
#include "support/TextSize.h"
#include "ui/GameOverPanel.h"
#include "ui/GhostWarning.h"
#include "ui/Tutorial.h"

using engine::Vec2;
using engine::Vec2i;
using skerry::GameManager;
using skerry::GhostWarning;

namespace {

class GhostWarningTest : public skerry_test::SeaMapTest {
protected:
    GhostWarning& W() { return *GhostWarning::s_Instance; }
    skerry::Piece& SlotA() { return *GameManager::s_Instance->OfferedPiece(true); }
    // A place for the piece of slot A whose test paints a ghost of the look asked for.
    Vec2i Spot(const char* look) {
        const std::string want = look;
        for (int x = 0; x < skerry::Map::k_mapSizeX; ++x)
            for (int y = 0; y < skerry::Map::k_mapSizeY; ++y) {
                bool fits = _map->CanAddPiece({x, y}, SlotA());
                if (_map->checkedTiles.empty()) continue;
                std::string got = !fits ? "red" : _map->GhostReveals() > 0 ? "dark" : "amber";
                if (got == want) return {x, y};
            }
        ADD_FAILURE() << "no " << want << " place for the piece of slot A";
        return {0, 0};
    }
};

TEST_F(GhostWarningTest, ShowsWhileADraggedPiecesGhostWouldRevealNoIsland) {
    // The lesson's hand tests places of its own while no finger is down: it has been learnt.
    skerry::Tutorial::PiecePlaced(_engine->GetSettings());
    // One island a cell left of the starting land, so that some places reach it and others do not.
    Set(0, 0, skerry::TileType::hidden);
    Set(0, 1, skerry::TileType::hidden);
    struct Case {
        const char* what;
        const char* look;
        bool dragged;
        bool panel;
        bool shown;
    };
    const Case cases[] = {
        {"an amber ghost of a dragged piece", "amber", true, false, true},
        {"a dark ghost", "dark", true, false, false},
        {"a red ghost", "red", true, false, false},
        {"an amber ghost left by a piece no longer dragged", "amber", false, false, false},
        {"an amber ghost under the game-over panel", "amber", true, true, false},
    };
    for (const Case& c : cases) {
        Vec2i at = Spot(c.look);
        SlotA()._dragging = c.dragged;
        _map->CanAddPiece(at, SlotA());
        skerry::GameOverPanel::isOpen = c.panel;
        _engine->Frame();
        EXPECT_EQ(W().Shown(), c.shown) << c.what;
        nlohmann::json line = _engine->StateSnapshot()["ghostWarning"];
        EXPECT_EQ(line, c.shown ? nlohmann::json(GhostWarning::k_Title) : nlohmann::json()) << c.what;
        skerry::GameOverPanel::isOpen = false;
    }
    // Off the grid no ghost is painted, and the warning goes.
    SlotA()._dragging = true;
    _map->CanAddPiece(Spot("amber"), SlotA());
    _engine->Frame();
    ASSERT_TRUE(W().Shown());
    _map->CanAddPiece({-3, -3}, SlotA());
    _engine->Frame();
    EXPECT_FALSE(W().Shown());
}

TEST_F(GhostWarningTest, ItsLinesFitAndItCoversNoCellOfTheMap) {
    ASSERT_TRUE(W().TitleLabel && W().DetailLabel && W().Plate);
    EXPECT_TRUE(skerry_test::FitsItsBox(*_engine, *W().TitleLabel));
    EXPECT_TRUE(skerry_test::FitsItsBox(*_engine, *W().DetailLabel));
    EXPECT_EQ(W().TitleLabel->Text, GhostWarning::k_Title);
    EXPECT_EQ(W().DetailLabel->Text, GhostWarning::k_Detail);

    skerry_test::ScreenBox plate =
        skerry_test::ScreenBox::Round(W().Plate->GetComponent<engine::UiRect>()->WorldCorners());
    Vec2 plateLo = plate.lo;
    Vec2 plateHi = plate.hi;
    EXPECT_GE(plateLo.x, 0);
    EXPECT_LE(plateHi.x, 540);
    // Every cell of the map, on the whole-map view the game shows while the shop is open.
    const engine::Camera& cam = *GameManager::s_MainCamera;
    ASSERT_FLOAT_EQ(cam.OrthographicSize, 7);
    EXPECT_EQ(skerry_test::CellsUnder(*_map, cam, plate), std::vector<std::string>{});
    // Nor the frames of the shop's slots, where the pieces wait.
    engine::SceneObject& shop = *GameManager::s_Instance->ShopTransform;
    int frames = 0;
    for (int i = 0; i < shop.ChildCount(); ++i) {
        engine::SceneObject& o = *shop.Child(i);
        const auto* frame = o.GetComponent<engine::SpriteRenderer>();
        if (!frame || !frame->GetSprite()) continue;
        ++frames;
        float half = 0.5f * frame->GetSprite()->WorldSize().y * o.LocalScale().z;
        Vec2 top = cam.WorldToScreen(o.Position() + engine::Vec3{0, 0, half});
        EXPECT_GT(top.y, plateHi.y) << o.Name();
    }
    EXPECT_EQ(frames, 2);
}

}  // namespace
