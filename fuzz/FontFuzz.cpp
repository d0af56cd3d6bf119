// Fuzzes the interface font file as the game opens it (Fonts::At, each size once) and draws with it as
// the renderer does (wrapped UTF-8, blended): a hostile font is refused or draws a picture of a sane
// size. The input's first byte is the pixel size, its second the length of the text that follows; the
// rest is the font file, written where the assets keep theirs.
#include <SDL_ttf.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "engine/render/Fonts.h"

namespace skerry_fuzz {

int FuzzFont(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    static const fs::path s_root = ScratchFolder() / ("skerry-fuzz-font-" + std::to_string(getpid()));
    static const fs::path s_file = s_root / "Fonts" / engine::Fonts::k_FileName;
    if (size < 2) return 0;
    const int pixelSize = 1 + data[0] % 96;
    const size_t textLength = std::min<size_t>(data[1] % 32, size - 2);
    const std::string text(reinterpret_cast<const char*>(data) + 2, textLength);
    const RemovedAfter cleanUp{s_root};
    {
        std::error_code ec;
        fs::create_directories(s_file.parent_path(), ec);
        std::ofstream out(s_file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data) + 2 + textLength,
                  static_cast<std::streamsize>(size - 2 - textLength));
        SKERRY_FUZZ_CHECK(static_cast<bool>(out));
    }
    engine::Fonts fonts(s_file);
    TTF_Font* font = fonts.At(pixelSize);
    if (!font) return 0;
    SKERRY_FUZZ_CHECK(fonts.At(pixelSize) == font);  // opened once a size
    TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_CENTER);
    if (!engine::Fonts::LabelFits(font, text)) return 0;  // the renderer draws no such text
    if (SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255}, 0)) {
        // A hostile font must not make a picture beyond what any label could need (a quarter of a GB).
        // One with no height makes an empty picture, which the renderer leaves undrawn.
        SKERRY_FUZZ_CHECK(s->w >= 0 && s->h >= 0);
        SKERRY_FUZZ_CHECK(static_cast<long long>(s->w) * s->h <= 64LL * 1024 * 1024);
        SKERRY_FUZZ_CHECK(s->format->BytesPerPixel == 4);
        SDL_FreeSurface(s);
    }
    int w = 0;
    int h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0) SKERRY_FUZZ_CHECK(w >= 0 && h >= 0);
    return 0;
}

}  // namespace skerry_fuzz
