// Helpers for software-rendered tests.
#include "engine/render/RenderFixture.h"

#include <cstdlib>
#include <vector>

#include "engine/SceneObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/InterfacePass.h"

namespace skerry_test {

using namespace engine;

// Gives each test its engine, a 540 × 960 target and a renderer drawing into it, then builds
// sprites and measures what was drawn. SetUp goes from engine to target to renderer, because the
// renderer is made from the other two, and TearDown goes the opposite way. Tests place a camera
// and sprites, draw, and then read pixels back from the target through Ink and InkCount.
void RenderFixture::SetUp() {
    EngineFixture::SetUp();
    Screen::SetSize(540, 960);
    std::string error;
    _target = OffscreenTarget::Create(540, 960, error);
    // A failure here leaves `_renderer` null; the test body is then skipped, but TearDown still
    // runs and copes with null pointers.
    ASSERT_TRUE(_target) << error;
    _renderer = std::make_unique<Renderer>(E(), _target->Sdl(), std::vector{InterfaceDrawPass(E())});
}

void RenderFixture::TearDown() {
    _renderer.reset();
    _target.reset();
    EngineFixture::TearDown();
}

Camera& RenderFixture::MakeCamera(Vec3 position, float orthographicSize) {
    SceneObject& o = E().CreateObject("Camera");
    o.SetLocalPosition(position);
    Camera& c = o.AddComponent<Camera>();
    c.OrthographicSize = orthographicSize;
    return c;
}

std::shared_ptr<const Sprite> RenderFixture::Split(int w, int h, Rgba8 left, Rgba8 right) {
    std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer division gives the odd column to the right: a width of 5 has 2 left and 3
            // right.
            Rgba8 c = x < w / 2 ? left : right;
            uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    // At 100 pixels per unit, a 20-pixel sprite is 0.2 units wide.
    return std::make_shared<Sprite>("test", Texture::FromPixels(w, h, px), IntRect{0, 0, w, h},
                                    Vec2{0.5f, 0.5f}, 100);
}

std::shared_ptr<const Sprite> RenderFixture::Solid(int w, int h, Rgba8 colour, Vec2 pivot, float ppu) {
    auto s = Split(w, h, colour, colour);
    // Only the texture and rectangle of the split sprite are reused, since its pivot and scale are
    // fixed.
    return std::make_shared<Sprite>("solid", s->GetTexture(), s->Rect(), pivot, ppu);
}

SpriteRenderer& RenderFixture::AddSprite(Vec3 position, std::shared_ptr<const Sprite> sprite, int order,
                                         SceneObject* parent) {
    SceneObject& o = parent ? parent->CreateChild("sprite") : E().CreateObject("sprite");
    // Under a parent, `position` is relative to that parent.
    o.SetLocalPosition(position);
    auto& r = o.AddComponent<SpriteRenderer>();
    r.SetSprite(std::move(sprite));
    r.SortOrder = order;
    return r;
}

InkBox RenderFixture::Ink(Rgba8 background) const {
    // The box starts inside out, so the first differing pixel sets all four sides.
    InkBox box{_target->Width(), _target->Height(), -1, -1};
    for (int y = 0; y < _target->Height(); ++y)
        for (int x = 0; x < _target->Width(); ++x)
            if (!(Pixel(x, y) == background)) {
                box.X0 = std::min(box.X0, x);
                box.Y0 = std::min(box.Y0, y);
                box.X1 = std::max(box.X1, x);
                box.Y1 = std::max(box.Y1, y);
            }
    // Without ink the default box is returned, so its corners don't depend on the target's size.
    if (box.X1 < 0) return {};
    return box;
}

int RenderFixture::InkCount(int x0, int y0, int x1, int y1, Rgba8 background) const {
    int n = 0;
    // Both ends are included, so equal corners count one pixel.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (!(Pixel(x, y) == background)) ++n;
    return n;
}

::testing::AssertionResult Near(Rgba8 a, Rgba8 e, int tolerance) {
    // The channels widen to int before subtracting, so 3 - 5 is -2 and does not wrap.
    auto close = [&](int p, int q) { return std::abs(p - q) <= tolerance; };
    if (close(a.r, e.r) && close(a.g, e.g) && close(a.b, e.b) && close(a.a, e.a))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << int(a.r) << ", " << int(a.g) << ", " << int(a.b) << ", " << int(a.a)
           << "), expected (" << int(e.r) << ", " << int(e.g) << ", " << int(e.b) << ", " << int(e.a) << ")";
}

}  // namespace skerry_test
