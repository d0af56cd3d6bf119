// Drawing benchmarks: building a map-sized draw list, a whole software-rendered frame, and pointer picking.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/PointerTarget.h"
#include "engine/render/Camera.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SortGroup.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldPass.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InterfacePass.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiRect.h"

namespace {

using namespace engine;

// Times three jobs on one crowded scene: gathering the world's draw commands, rendering a full
// picture in software, and finding what lies under a point. Each benchmark builds its own engine
// and fills the map before its loop, so setup is not timed. The empty scene is loaded before the
// camera and the map objects are created in it. The 540 by 960 screen size set here is also the
// size of the render target, and its middle is the point that gets picked.
std::unique_ptr<Engine> MakeEngine() {
    Engine::Options o;
    o.AssetsRoot = std::filesystem::temp_directory_path();
    o.SettingsDirectory = std::filesystem::temp_directory_path() / "skerry-bench-settings";
    auto e = std::make_unique<Engine>(o);
    e->RegisterScene("Bench", [](Engine&) {});
    e->LoadScene("Bench");
    Screen::SetSize(540, 960);
    SceneObject& cam = e->CreateObject("Camera");
    cam.SetLocalPosition({0, 10, 0});
    cam.AddComponent<Camera>().OrthographicSize = 7;
    return e;
}

// A 6 × 9 map of tiles with three layered sprites each and a sort group of props, plus 30 troops:
// about the game's busiest scene.
void FillMap(Engine& e) {
    // Every byte is 200, alpha included, so the pictures are slightly see-through and layers
    // beneath them still show.
    std::vector<uint8_t> px(128 * 128 * 4, 200);
    auto sprite = std::make_shared<Sprite>("tile", Texture::FromPixels(128, 128, px), IntRect{0, 0, 128, 128},
                                           Vec2{0.5f, 0.5f}, 128);
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 9; ++y) {
            SceneObject& tile = e.CreateObject("tile");
            tile.SetLocalPosition({static_cast<float>(x) - 2.5f, 0, static_cast<float>(y) - 4});
            for (int layer = 0; layer < 3; ++layer) {
                auto& r = tile.CreateChild("layer").AddComponent<SpriteRenderer>();
                r.SetSprite(sprite);
                // Rows with a smaller y sort higher: row 0 uses 19 to 21, row 8 uses 11 to 13.
                // Neighbouring rows share some orders, so the sort also meets ties.
                r.SortOrder = 19 + layer - y;
            }
            SceneObject& props = tile.CreateChild("props");
            // The same order as the tile's top layer: both are 21 in row 0.
            props.AddComponent<SortGroup>().SortOrder = 21 - y;
            for (int p = 0; p < 3; ++p) {
                SceneObject& prop = props.CreateChild("prop");
                prop.SetLocalScale({0.2f, 0.2f, 0.2f});
                prop.AddComponent<SpriteRenderer>().SetSprite(sprite);
            }
        }
    for (int i = 0; i < 30; ++i) {
        SceneObject& troop = e.CreateObject("troop");
        troop.SetLocalPosition({static_cast<float>(i % 6) - 2.5f, 0, static_cast<float>(i / 6) - 2});
        troop.SetLocalScale({0.4f, 0.4f, 0.4f});
        // Orders 25 to 54, all different and all above the highest tile order of 21.
        troop.AddComponent<SortGroup>().SortOrder = 25 + i;
        troop.AddComponent<PointerTarget>();
        // With these the map holds 444 sprite renderers: 54 tiles with six each and 30 troops with
        // four each.
        for (int part = 0; part < 4; ++part)
            troop.CreateChild("part").AddComponent<SpriteRenderer>().SetSprite(sprite);
    }
}

void BM_CollectWorldDrawList(benchmark::State& state) {
    auto e = MakeEngine();
    FillMap(*e);
    std::vector<DrawCommand> commands;
    for (auto _ : state) {
        // Clearing keeps the capacity, so storage grown in the first round can serve the later
        // ones.
        commands.clear();
        CollectWorld(*e, *e->MainCamera(), commands);
        benchmark::DoNotOptimize(commands.data());
    }
    state.counters["commands"] = static_cast<double>(commands.size());
}
BENCHMARK(BM_CollectWorldDrawList)->Unit(benchmark::kMicrosecond);

void BM_SoftwareRenderedFrame(benchmark::State& state) {
    auto e = MakeEngine();
    FillMap(*e);
    SceneObject& canvas = e->CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<UiRect>();
    for (int i = 0; i < 5; ++i) {
        SceneObject& o = canvas.CreateChild("label");
        o.AddComponent<UiRect>().SizeDelta = {300, 40};
        // The five labels sit 60 apart, from -400 up to -160.
        o.SetLocalPosition({0, -400.0f + 60.0f * static_cast<float>(i), 0});
        o.AddComponent<Label>().Text = "Coins " + std::to_string(i * 7);
    }
    std::string error;
    auto target = OffscreenTarget::Create(540, 960, error);
    // Declared after the engine and the target it refers to, so it is destroyed before either.
    Renderer renderer(*e, target->Sdl(), {InterfaceDrawPass(*e)});
    for (auto _ : state) {
        // Rendering is called directly, without an engine frame, so no game update is mixed into
        // the time.
        renderer.Render();
        benchmark::DoNotOptimize(target->PixelAt(270, 480));
    }
}
BENCHMARK(BM_SoftwareRenderedFrame)->Unit(benchmark::kMillisecond);

void BM_PickUnderThePointer(benchmark::State& state) {
    auto e = MakeEngine();
    FillMap(*e);
    // Built once outside the loop, which leaves only the search itself to be timed.
    Input input(*e);
    for (auto _ : state) benchmark::DoNotOptimize(input.Pick({270, 480}));
}
BENCHMARK(BM_PickUnderThePointer)->Unit(benchmark::kMicrosecond);

}  // namespace
