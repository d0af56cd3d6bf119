// Tweens against a peer library (tweeny), in the same run: plain floats and object moves, at 1k and 64k
// tweens, and the heap allocations a tween costs once capacity is reserved.
#include <benchmark/benchmark.h>
#include <tweeny/tweeny.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/TweenService.h"

namespace {

// Every allocation of the program counts here, so a benchmark can tell how many a tween made.
std::atomic<long> s_allocations{0};

}  // namespace

void* operator new(std::size_t size) {
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Our operator new above is malloc underneath, so this free is matched; GCC inlines both and
// sees only new against free (-Wmismatched-new-delete false positive).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

constexpr float k_Step = 1.0f / 30;
constexpr int32_t k_StepMs = 33;
constexpr float k_Seconds = 1.5f;

// Loads a scene whose setup does nothing, so the only objects a benchmark adds are those it
// creates itself. Callers keep the returned engine alive for as long as they use its tween service
// or scene objects.
std::unique_ptr<engine::Engine> MakeEngine() {
    engine::Engine::Options o;
    o.AssetsRoot = std::filesystem::temp_directory_path();
    o.SettingsDirectory = std::filesystem::temp_directory_path() / "skerry-bench-settings";
    auto e = std::make_unique<engine::Engine>(o);
    e->RegisterScene("Empty", [](engine::Engine&) {});
    e->LoadScene("Empty");
    return e;
}

// Ours: N floats each tweened 0 → 1 and back forever, written in place as tweeny's values are.
void BM_OursFloats(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    auto e = MakeEngine();
    engine::TweenService& tweens = e->Tweens();
    tweens.SetCapacity(static_cast<int>(n), 0);
    std::vector<float> values(n, 0.0f);
    long before = s_allocations.load();
    for (size_t i = 0; i < n; ++i)
        tweens.To(nullptr, &values[i], 1.0f, k_Seconds).SetLoops(-1, engine::LoopType::Yoyo);
    state.counters["allocs/tween"] =
        static_cast<double>(s_allocations.load() - before) / static_cast<double>(n);
    for (auto _ : state) {
        tweens.Update(k_Step, k_Step);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_OursFloats)->Arg(1 << 10)->Arg(1 << 16)->Unit(benchmark::kMicrosecond);

// Ours: the same floats through a getter and a setter, for values no pointer reaches.
void BM_OursFloatsThroughFunctions(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    auto e = MakeEngine();
    engine::TweenService& tweens = e->Tweens();
    tweens.SetCapacity(static_cast<int>(n), 0);
    std::vector<float> values(n, 0.0f);
    long before = s_allocations.load();
    for (size_t i = 0; i < n; ++i) {
        float* v = &values[i];
        tweens
            .To(
                nullptr, [v] { return *v; }, [v](float x) { *v = x; }, 1.0f, k_Seconds)
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
    state.counters["allocs/tween"] =
        static_cast<double>(s_allocations.load() - before) / static_cast<double>(n);
    for (auto _ : state) {
        tweens.Update(k_Step, k_Step);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_OursFloatsThroughFunctions)->Arg(1 << 10)->Arg(1 << 16)->Unit(benchmark::kMicrosecond);

// tweeny: the same floats, each stepped by the frame and turned round at either end.
void BM_TweenyFloats(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    std::vector<float> values(n, 0.0f);
    std::vector<tweeny::tween<float>> tweens;
    tweens.reserve(n);
    long before = s_allocations.load();
    for (size_t i = 0; i < n; ++i)
        tweens.push_back(tweeny::from(0.0f)
                             .to(1.0f)
                             .during(static_cast<int>(k_Seconds * 1000))
                             .via(tweeny::easing::quadraticOut));
    state.counters["allocs/tween"] =
        static_cast<double>(s_allocations.load() - before) / static_cast<double>(n);
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) {
            tweeny::tween<float>& t = tweens[i];
            values[i] = t.step(k_StepMs);
            if (t.progress() >= 1.0f)
                t.backward();
            else if (t.progress() <= 0.0f)
                t.forward();
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_TweenyFloats)->Arg(1 << 10)->Arg(1 << 16)->Unit(benchmark::kMicrosecond);

// Ours: N scene objects each moved between two points forever.
void BM_OursObjectMoves(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    auto e = MakeEngine();
    engine::TweenService& tweens = e->Tweens();
    tweens.SetCapacity(static_cast<int>(n), 0);
    std::vector<engine::SceneObject*> objects;
    for (size_t i = 0; i < n; ++i) objects.push_back(&e->CreateObject("o"));
    long before = s_allocations.load();
    for (engine::SceneObject* o : objects)
        tweens.LocalMove(*o, {1, 0, 1}, k_Seconds).SetLoops(-1, engine::LoopType::Yoyo);
    state.counters["allocs/tween"] =
        static_cast<double>(s_allocations.load() - before) / static_cast<double>(n);
    for (auto _ : state) tweens.Update(k_Step, k_Step);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_OursObjectMoves)->Arg(1 << 10)->Arg(1 << 16)->Unit(benchmark::kMicrosecond);

// tweeny: the same objects, a three-value tween each, written to the object every step.
void BM_TweenyObjectMoves(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    auto e = MakeEngine();
    std::vector<engine::SceneObject*> objects;
    for (size_t i = 0; i < n; ++i) objects.push_back(&e->CreateObject("o"));
    std::vector<tweeny::tween<float, float, float>> tweens;
    tweens.reserve(n);
    long before = s_allocations.load();
    for (size_t i = 0; i < n; ++i)
        tweens.push_back(tweeny::from(0.0f, 0.0f, 0.0f)
                             .to(1.0f, 0.0f, 1.0f)
                             .during(static_cast<int>(k_Seconds * 1000))
                             .via(tweeny::easing::quadraticOut));
    state.counters["allocs/tween"] =
        static_cast<double>(s_allocations.load() - before) / static_cast<double>(n);
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) {
            auto& t = tweens[i];
            auto [x, y, z] = t.step(k_StepMs);
            objects[i]->SetLocalPosition({x, y, z});
            if (t.progress() >= 1.0f)
                t.backward();
            else if (t.progress() <= 0.0f)
                t.forward();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_TweenyObjectMoves)->Arg(1 << 10)->Arg(1 << 16)->Unit(benchmark::kMicrosecond);

}  // namespace
