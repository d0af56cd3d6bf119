// Writing a screenshot's PNG and decoding an atlas, on the game's own pictures.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstring>
#include <string>

#include "engine/render/PngFile.h"
#include "engine/render/Texture.h"

namespace {

using namespace engine;

// Encodes one of the checked-in screenshots from rows kept between pictures, as a renderer does.
void BM_EncodeScreenshot(benchmark::State& state, const char* name) {
    std::string error;
    auto picture = Texture::FromFile(std::string(SKERRY_BENCH_PICTURES) + "/" + name, error);
    SDL_Surface* s = picture ? picture->Surface() : nullptr;
    if (!s) {
        state.SkipWithError((name + std::string(" cannot be read: ") + error).c_str());
        return;
    }
    PngRows rows;
    rows.Resize(s->w, s->h);
    std::string png;
    for (auto _ : state) {
        for (int y = 0; y < s->h; ++y)
            std::memcpy(rows.Pixels() + static_cast<ptrdiff_t>(y) * rows.Pitch(),
                        static_cast<const unsigned char*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch,
                        static_cast<size_t>(s->w) * 4);
        if (!rows.Encode(s->w, s->h, png, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = static_cast<double>(png.size());
}
BENCHMARK_CAPTURE(BM_EncodeScreenshot, docked, "map-start-docked.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodeScreenshot, fight, "fight-2.png")->Unit(benchmark::kMillisecond);

// Decodes a staged atlas from its file, as a texture's first draw does.
void BM_DecodeAtlas(benchmark::State& state, const char* name) {
    std::string file = std::string(SKERRY_BENCH_ASSETS) + "/Atlas/" + name;
    for (auto _ : state) {
        std::string error;
        auto texture = Texture::FromFile(file, error);
        if (!texture || !texture->Surface()) {
            state.SkipWithError((file + " cannot be decoded: " + error).c_str());
            break;
        }
        benchmark::DoNotOptimize(texture->Surface()->pixels);
    }
}
BENCHMARK_CAPTURE(BM_DecodeAtlas, troops, "Troops.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeAtlas, islands, "Islands.png")->Unit(benchmark::kMillisecond);

}  // namespace
