// PNG encoding through libpng at a fast compression level.
#include "engine/render/PngFile.h"

#include <SDL.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace engine {

namespace {

struct ErrorText {
    std::string text;
};

void OnError(png_structp png, png_const_charp message) {
    auto* e = static_cast<ErrorText*>(png_get_error_ptr(png));
    if (e) e->text = message ? message : "libpng failed";
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void Append(png_structp png, png_bytep data, png_size_t size) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

void Flush(png_structp) {}

// Kept out of the function that calls setjmp, so no local of it is changed between setjmp and longjmp.
bool Write(png_structp png, png_infop info, const SDL_Surface& picture, std::string& out,
           const std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &out, Append, Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.w), static_cast<png_uint_32>(picture.h), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Level 1 with one cheap filter: the slow levels spent most of a screenshot's time in zlib.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool EncodePng(const SDL_Surface& picture, std::string& out, std::string& error) {
    if (!picture.format || picture.format->format != SDL_PIXELFORMAT_RGBA32 || picture.w < 1 ||
        picture.h < 1) {
        error = "the picture is not an RGBA picture";
        return false;
    }
    out.clear();
    ErrorText failure;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_bytep> rows(static_cast<size_t>(picture.h));
    for (int y = 0; y < picture.h; ++y)
        rows[static_cast<size_t>(y)] =
            static_cast<png_bytep>(picture.pixels) + static_cast<ptrdiff_t>(y) * picture.pitch;
    bool ok = png && info && Write(png, info, picture, out, rows);
    if (!ok) error = failure.text.empty() ? "out of memory for the PNG writer" : failure.text;
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    return ok;
}

}  // namespace engine
