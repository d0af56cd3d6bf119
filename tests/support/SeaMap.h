// A game on the first map turned to plain sea round its starting land, so that a test lays out only the
// islands it needs and drops one-cell pieces beside them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "game/Map.h"
#include "game/Piece.h"
#include "game/PieceTemplate.h"
#include "game/TileType.h"
#include "managers/GameManager.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"

namespace skerry_test {

class SeaMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        _engine = MakeGameEngine(_dir.Path(), 4);
        for (int i = 0; i < 200 && skerry::GameManager::s_GameState != skerry::GameState::Explore; ++i)
            _engine->Frame();
        ASSERT_EQ(skerry::GameManager::s_GameState, skerry::GameState::Explore);
        _map = skerry::GameManager::s_Instance->Map.Get();
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 6; ++x)
                if (_map->TileAt({x, y})->Type != skerry::TileType::land) Set(x, y, skerry::TileType::empty);
        _map->NavSurface->BuildNavMesh();
    }
    void TearDown() override { _engine.reset(); }

    // Lays out one tile; `difficulty` decides how many enemies an enemies tile raises.
    void Set(int x, int y, skerry::TileType type, skerry::TileContents contents = skerry::TileContents::empty,
             int difficulty = 5) {
        skerry::Tile* t = _map->TileAt({x, y});
        t->Difficulty = difficulty;
        t->Setup(x, y, type, contents);
    }
    // A one-cell piece outside the shop, its shape recognised; `clone` makes it a clone piece.
    skerry::Piece& Single(bool clone = false) { return LoadPiece("Pieces/Single", clone); }
    // A piece of the game's file `path` ("Pieces/PairH") outside the shop, its shape recognised;
    // `clone` makes it a clone piece.
    skerry::Piece& LoadPiece(const std::string& path, bool clone = false) {
        auto t = _engine->GetAssets().Load<skerry::PieceTemplate>(path);
        EXPECT_TRUE(t) << path;
        skerry::Piece* p =
            _engine->Instantiate(*t->Template, engine::Vec3{0, 0, -8}).GetComponent<skerry::Piece>();
        if (clone) p->OnEntityEnter = [] {};
        _engine->Frame();
        return *p;
    }
    // Drops a one-cell piece on (x, y); it must fit there.
    void Place(int x, int y, bool clone = false) {
        ASSERT_TRUE(_map->AddPiece({x, y}, Single(clone))) << x << ", " << y;
    }

    TempDir _dir;
    std::unique_ptr<engine::Engine> _engine;
    skerry::Map* _map = nullptr;
};

}  // namespace skerry_test
