// Engine benchmarks: one frame of 1,000 running tweens, and 10,000 frames of an empty scene.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/Engine.h"

namespace {

// Times two costs of the engine: one step of the tween service under load, and the bare frame loop
// with nothing in the scene. Both start from the same engine, kept on temporary folders, and add
// their objects or frames only after the empty scene is loaded.
std::unique_ptr<engine::Engine> MakeEngine() {
    engine::Engine::Options o;
    o.AssetsRoot = std::filesystem::temp_directory_path();
    o.SettingsDirectory = std::filesystem::temp_directory_path() / "skerry-bench-settings";
    auto e = std::make_unique<engine::Engine>(o);
    e->RegisterScene("Empty", [](engine::Engine&) {});
    e->LoadScene("Empty");
    return e;
}

// 1,000 objects each moving and scaling forever: the tween service's cost for one frame.
void BM_UpdateThousandTweens(benchmark::State& state) {
    auto e = MakeEngine();
    engine::TweenService& tweens = e->Tweens();
    tweens.SetCapacity(1000, 0);
    // 500 objects with one move and one scale each make the 1,000 tweens reserved above. They loop
    // without end, so the load stays the same in later iterations.
    for (int i = 0; i < 500; ++i) {
        engine::SceneObject& o = e->CreateObject("o");
        tweens.Move(o, {1, 0, 1}, 2.0f).SetLoops(-1, engine::LoopType::Yoyo);
        tweens.Scale(o, 2.0f, 1.5f).SetLoops(-1, engine::LoopType::Yoyo);
    }
    for (auto _ : state) tweens.Update(1.0f / 30, 1.0f / 30);
    state.counters["tweens"] = tweens.ActiveCount();
}
BENCHMARK(BM_UpdateThousandTweens)->Unit(benchmark::kMicrosecond);

void BM_TenThousandEmptyFrames(benchmark::State& state) {
    for (auto _ : state) {
        // Built and destroyed inside the timed loop, so the engine's own start and end count along
        // with the frames.
        auto e = MakeEngine();
        for (int i = 0; i < 10000; ++i) e->Frame();
        benchmark::DoNotOptimize(e->GetTime().FrameCount());
    }
}
BENCHMARK(BM_TenThousandEmptyFrames)->Unit(benchmark::kMillisecond);

}  // namespace
