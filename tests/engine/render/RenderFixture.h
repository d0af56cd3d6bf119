// A fresh engine per test drawing into a 540 × 960 software target, with helpers to place sprites.
#pragma once

#include <memory>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "support/EngineFixture.h"

namespace skerry_test {

// The bounding box of the pixels that differ from a background, inclusive; Empty when none do.
struct InkBox {
    int X0 = 0, Y0 = 0, X1 = -1, Y1 = -1;
    bool Empty() const { return X1 < X0; }
};

class RenderFixture : public EngineFixture {
protected:
    static constexpr engine::Rgba8 k_Black{0, 0, 0, 255};
    static constexpr engine::Rgba8 k_Red{255, 0, 0, 255};
    static constexpr engine::Rgba8 k_Blue{0, 0, 255, 255};
    static constexpr engine::Rgba8 k_Green{0, 255, 0, 255};

    void SetUp() override;
    void TearDown() override;
    // Starts over with a fresh engine and target, for tables of cases within one test.
    void Fresh() {
        TearDown();
        SetUp();
    }

    // A camera at `position` looking down; the default frames 100 pixels per world unit with world
    // (0, 0) at the screen's centre (270, 480).
    engine::Camera& MakeCamera(engine::Vec3 position = {0, 10, 0}, float orthographicSize = 4.8f);
    // A w × h sprite of one colour, or of two (left half, right half).
    static std::shared_ptr<const engine::Sprite> Solid(int w, int h, engine::Rgba8 colour,
                                                       engine::Vec2 pivot = {0.5f, 0.5f}, float ppu = 100);
    static std::shared_ptr<const engine::Sprite> Split(int w, int h, engine::Rgba8 left, engine::Rgba8 right);
    // A new object at `position` (under `parent` if given) drawing `sprite`.
    engine::SpriteRenderer& AddSprite(engine::Vec3 position, std::shared_ptr<const engine::Sprite> sprite,
                                      int order = 0, engine::SceneObject* parent = nullptr);

    // Draws the scenes as they are now.
    void Draw() { _renderer->Render(); }
    engine::Rgba8 Pixel(int x, int y) const { return _target->PixelAt(x, y); }
    InkBox Ink(engine::Rgba8 background = k_Black) const;
    // Number of pixels differing from `background` inside [x0, x1] × [y0, y1].
    int InkCount(int x0, int y0, int x1, int y1, engine::Rgba8 background = k_Black) const;

    std::unique_ptr<engine::OffscreenTarget> _target;
    std::unique_ptr<engine::Renderer> _renderer;
};

// Channels within `tolerance` of each other.
::testing::AssertionResult Near(engine::Rgba8 actual, engine::Rgba8 expected, int tolerance = 2);

}  // namespace skerry_test
