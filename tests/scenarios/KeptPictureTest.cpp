// The first map as a window draws it, changed places only, against a whole redraw of every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Renderer.h"
#include "engine/ui/InterfacePass.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"

using namespace engine;

namespace {

// Pixels whose colour differs (the frame's own alpha is never seen), and the largest difference.
std::pair<long, int> Differences(const OffscreenTarget& a, const OffscreenTarget& b) {
    long n = 0;
    int most = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            Rgba8 p = a.PixelAt(x, y);
            Rgba8 q = b.PixelAt(x, y);
            int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            if (d > 0) ++n;
            most = std::max(most, d);
        }
    return {n, most};
}

// Every sprite of the map is stretched from its atlas to the screen, and the sea's crests cut the
// islands, the troops and the interface into clipped places; at the window's own size and at a
// letterboxed one whose scale is not a whole number.
TEST(KeptPictureTest, FirstMapDrawnByChangedPlacesIsTheWholeRedrawPixelForPixel) {
    constexpr int k_Frames = 150;
    constexpr int k_Every = 30;
    for (auto [w, h] : {std::pair{540, 960}, std::pair{756, 1344}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        skerry_test::TempDir dir;
        auto engine = skerry_test::MakeGameEngine(dir.Path(), 3);
        std::string error;
        auto partial = OffscreenTarget::Create(w, h, error);
        auto whole = OffscreenTarget::Create(w, h, error);
        ASSERT_TRUE(partial && whole) << error;
        Renderer kept(*engine, partial->Sdl(), {InterfaceDrawPass(*engine)});
        Renderer plain(*engine, whole->Sdl(), {InterfaceDrawPass(*engine)});
        kept.SetPartialRedraw(true);
        for (int frame = 1; frame <= k_Frames; ++frame) {
            engine->Frame();
            kept.Render();
            plain.Render();
            if (frame % k_Every != 0) continue;
            auto [n, most] = Differences(*partial, *whole);
            ASSERT_EQ(n, 0) << "frame " << frame << ", by up to " << most;
        }
        // The sea moved all along, and only its places were drawn again.
        EXPECT_GT(kept.PartialRedraws(), k_Frames / 2);
        EXPECT_LT(kept.FullRedraws(), 5);
        engine.reset();
    }
}

// The islands' cells cover the sea and their own shadows: what they hide is left out, and the
// picture is the same as with every layer drawn whole, redrawn by changed places or whole.
TEST(KeptPictureTest, LayersLeftOutUnderCoveringPicturesChangeNoPixel) {
    constexpr int k_Frames = 90;
    constexpr int k_Every = 15;
    // Drawn by changed places and whole, leaving out what is covered, and whole with every layer.
    enum { k_Kept, k_Plain, k_Layers, k_Ways };
    for (int width : {540, 756}) {
        const int height = width * 16 / 9;
        SCOPED_TRACE(std::to_string(width) + " wide");
        skerry_test::TempDir dir;
        auto engine = skerry_test::MakeGameEngine(dir.Path(), 3);
        std::unique_ptr<OffscreenTarget> targets[k_Ways];
        std::unique_ptr<Renderer> ways[k_Ways];
        for (int i = 0; i < k_Ways; ++i) {
            std::string error;
            targets[i] = OffscreenTarget::Create(width, height, error);
            ASSERT_TRUE(targets[i]) << error;
            ways[i] = std::make_unique<Renderer>(*engine, targets[i]->Sdl(),
                                                 std::vector<DrawPass>{InterfaceDrawPass(*engine)});
        }
        ways[k_Kept]->SetPartialRedraw(true);
        ways[k_Layers]->SetCoveredSkipped(false);
        long skipped = 0;
        for (int frame = 1; frame <= k_Frames; ++frame) {
            engine->Frame();
            for (auto& way : ways) way->Render();
            skipped += ways[k_Plain]->PixelsSkipped();
            EXPECT_EQ(ways[k_Layers]->PixelsSkipped(), 0);
            if (frame % k_Every != 0) continue;
            for (int i : {k_Kept, k_Plain}) {
                auto [n, most] = Differences(*targets[i], *targets[k_Layers]);
                ASSERT_EQ(n, 0) << (i == k_Kept ? "changed places" : "whole") << ", frame " << frame
                                << ", by up to " << most;
            }
        }
        // More than a tenth of the screen hidden a frame (the first frame makes the copies it asks).
        EXPECT_GT(skipped, static_cast<long>(k_Frames - 1) * width * height / 10);
        for (auto& way : ways) way.reset();
        engine.reset();
    }
}

}  // namespace
