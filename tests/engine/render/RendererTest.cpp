// When the renderer draws, what it clears to, and the PNG pictures it writes.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/SceneObject.h"
#include "engine/render/RenderFixture.h"

namespace {

using namespace engine;
using skerry_test::Near;
using skerry_test::RenderFixture;

class RendererTest : public RenderFixture {};

TEST_F(RendererTest, OffscreenDrawsOnlyFramesWithACaptureWaiting) {
    MakeCamera();
    Step(3);
    EXPECT_EQ(_renderer->RenderCount(), 0);
    auto file = _dir.Path() / "frame.png";
    _renderer->CaptureNextFrame(file);
    EXPECT_TRUE(_renderer->HasCaptureWaiting());
    Step();
    EXPECT_EQ(_renderer->RenderCount(), 1);
    EXPECT_FALSE(_renderer->HasCaptureWaiting());
    EXPECT_TRUE(_renderer->TakeErrors().empty());
    EXPECT_TRUE(std::filesystem::exists(file));
    Step();
    EXPECT_EQ(_renderer->RenderCount(), 1);
    _renderer->SetDrawEveryFrame(true);
    Step(2);
    EXPECT_EQ(_renderer->RenderCount(), 3);
    EXPECT_TRUE(_renderer->TakeRendered());
    EXPECT_FALSE(_renderer->TakeRendered());
}

TEST_F(RendererTest, CapturedPictureHoldsTheFrame) {
    MakeCamera().Background = {0, 1, 0, 1};
    AddSprite({1, 0, 2}, Solid(20, 10, k_Red));
    auto file = _dir.Path() / "frame.png";
    _renderer->CaptureNextFrame(file);
    Step();
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    EXPECT_EQ(s->w, 540);
    EXPECT_EQ(s->h, 960);
    auto at = [&](int x, int y) {
        const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + 4 * x;
        return Rgba8{p[0], p[1], p[2], p[3]};
    };
    EXPECT_TRUE(Near(at(370, 280), k_Red));
    EXPECT_TRUE(Near(at(10, 10), k_Green));
    SDL_FreeSurface(s);
}

TEST_F(RendererTest, UnwritableCaptureIsReportedWithTheFileName) {
    MakeCamera();
    auto file = _dir.Path() / "no-such-folder" / "frame.png";
    _renderer->CaptureNextFrame(file);
    Step();
    auto errors = _renderer->TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(RendererTest, ClearsToTheMainCamerasBackgroundOrBlack) {
    Draw();
    EXPECT_TRUE(Near(Pixel(5, 5), k_Black));
    Camera& cam = MakeCamera();
    cam.Background = {0.2f, 0.4f, 0.6f, 1};
    Draw();
    EXPECT_TRUE(Near(Pixel(5, 5), {51, 102, 153, 255}));
}

TEST_F(RendererTest, DrawOrderIsTheSameEveryFrame) {
    MakeCamera();
    for (int i = 0; i < 20; ++i) AddSprite({0.1f * static_cast<float>(i), 0, 0}, Solid(8, 8, k_Red), i % 3);
    Draw();
    std::vector<float> first;
    for (const auto& c : _renderer->LastCommands()) first.push_back(c.ToScreen.Origin.x);
    Draw();
    std::vector<float> second;
    for (const auto& c : _renderer->LastCommands()) second.push_back(c.ToScreen.Origin.x);
    EXPECT_EQ(first, second);
    ASSERT_EQ(first.size(), 20u);
    // Order 0 first (scene order among them), then 1, then 2.
    EXPECT_LT(first[0], first[1]);
    EXPECT_NEAR(first[0], 266, 1e-3);
    EXPECT_NEAR(first[7], 266 + 10, 1e-3);
}

}  // namespace
