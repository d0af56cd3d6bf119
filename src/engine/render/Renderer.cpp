// Drawing the draw list with SDL_Renderer; device textures, text textures and PNG captures.
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/OutputFile.h"
#include "engine/render/Camera.h"
#include "engine/render/Fonts.h"
#include "engine/render/Screen.h"
#include "engine/render/WorldPass.h"

namespace engine {

namespace {
// The PNG file of `s` in memory, so it can be written where a file name cannot be renamed over.
bool EncodePng(SDL_Surface* s, std::string& out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return false;
    rw->hidden.unknown.data1 = &out;
    rw->size = [](SDL_RWops*) -> Sint64 { return -1; };
    rw->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* p, size_t size, size_t n) -> size_t {
        static_cast<std::string*>(self->hidden.unknown.data1)->append(static_cast<const char*>(p), size * n);
        return n;
    };
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return IMG_SavePNG_RW(s, rw, 1) == 0;
}

// Text textures unused for this many renders are dropped (a counting label makes a new one each step).
constexpr long k_textKeepRenders = 90;

Uint8 To8(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

float Length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Draws `texture`'s `src` onto the screen parallelogram with corner `o` and edges `ex` (along the
// texture's rows) and `ey` (down its columns), as the nearest rotated, possibly mirrored, rectangle.
void DrawQuad(SDL_Renderer* r, SDL_Texture* texture, const SDL_Rect& src, Vec2 o, Vec2 ex, Vec2 ey, float red,
              float green, float blue, float alpha, SDL_BlendMode mode) {
    float w = Length(ex);
    float h = Length(ey);
    if (w < 1e-3f || h < 1e-3f || alpha <= 0) return;
    bool mirrored = ex.x * ey.y - ex.y * ey.x < 0;
    Vec2 centre = o + (ex + ey) * 0.5f;
    Vec2 across = mirrored ? Vec2{-ex.x, -ex.y} : ex;
    double angle = std::atan2(across.y, across.x) * 180.0 / k_Pi;
    SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
    SDL_SetTextureBlendMode(texture, mode);
    SDL_SetTextureColorMod(texture, To8(red), To8(green), To8(blue));
    SDL_SetTextureAlphaMod(texture, To8(alpha));
    if (std::fabs(angle) < 0.01 || std::fabs(std::fabs(angle) - 180.0) < 0.01) {
        // Unturned quads snap their edges to whole pixels, so neighbours (the cells of one island) meet
        // without a hairline gap from rounding each rectangle on its own.
        int left = static_cast<int>(std::lround(dst.x));
        int top = static_cast<int>(std::lround(dst.y));
        SDL_Rect snapped{left, top, static_cast<int>(std::lround(dst.x + dst.w)) - left,
                         static_cast<int>(std::lround(dst.y + dst.h)) - top};
        bool flipX = mirrored != (std::fabs(angle) > 90.0);
        bool flipY = std::fabs(angle) > 90.0;
        SDL_RendererFlip flip = static_cast<SDL_RendererFlip>((flipX ? SDL_FLIP_HORIZONTAL : 0) |
                                                              (flipY ? SDL_FLIP_VERTICAL : 0));
        if (flip == SDL_FLIP_NONE)
            SDL_RenderCopy(r, texture, &src, &snapped);
        else
            SDL_RenderCopyEx(r, texture, &src, &snapped, 0.0, nullptr, flip);
    } else {
        SDL_RenderCopyExF(r, texture, &src, &dst, angle, nullptr,
                          mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    }
}

SDL_Texture* Upload(SDL_Renderer* r, SDL_Surface* s) {
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    if (t) SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

}  // namespace

Renderer::Renderer(Engine& engine, SDL_Renderer* target, std::vector<DrawPass> passes)
    : _engine(engine), _sdl(target), _passes(std::move(passes)) {
    engine.AddSystem(FramePhase::Draw, this, [this] { DrawPhase(); });
    SDL_Surface* white = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    if (white) {
        *static_cast<Uint32*>(white->pixels) = 0xffffffffu;
        _plain = Upload(_sdl, white);
        SDL_FreeSurface(white);
    }
}

Renderer::~Renderer() {
    for (auto& [id, d] : _textures) {
        if (d.normal) SDL_DestroyTexture(d.normal);
        if (d.white) SDL_DestroyTexture(d.white);
    }
    for (auto& [key, t] : _texts)
        if (t.texture) SDL_DestroyTexture(t.texture);
    if (_plain) SDL_DestroyTexture(_plain);
}

void Renderer::DrawPhase() {
    if (!_everyFrame && _captures.empty()) return;
    Render();
    std::vector<std::filesystem::path> files;
    files.swap(_captures);
    for (const auto& f : files) {
        std::string error;
        if (!SavePng(f, error)) _errors.push_back(error);
    }
}

void Renderer::Render() {
    int lw = 0;
    int lh = 0;
    SDL_RenderGetLogicalSize(_sdl, &lw, &lh);
    if (lw != Screen::Width() || lh != Screen::Height())
        SDL_RenderSetLogicalSize(_sdl, Screen::Width(), Screen::Height());

    Camera* camera = Camera::Main();
    Rgba bg = camera ? camera->Background : Rgba{0, 0, 0, 1};
    SDL_SetRenderDrawBlendMode(_sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_sdl, To8(bg.r), To8(bg.g), To8(bg.b), 255);
    SDL_RenderClear(_sdl);

    _commands.clear();
    if (camera) CollectWorld(_engine, *camera, _commands);
    for (const DrawPass& pass : _passes) pass(_commands);
    ++_renders;
    for (const DrawCommand& c : _commands) Draw(c);
    DropUnused();
    _rendered = true;
}

void Renderer::Draw(const DrawCommand& c) {
    if (c.Type == DrawCommand::Kind::Text) {
        DrawText(c);
        return;
    }
    Vec2 o = c.ToScreen.Apply({c.Rect.X, c.Rect.Y});
    Vec2 ex = c.ToScreen.ApplyVector({c.Rect.W, 0});
    Vec2 ey = c.ToScreen.ApplyVector({0, c.Rect.H});
    SDL_Texture* texture = _plain;
    SDL_Rect src{0, 0, 1, 1};
    DeviceTexture* device = nullptr;
    if (c.Tex) {
        device = Device(c.Tex);
        if (!device || !device->normal) return;
        texture = device->normal;
        src = {c.Source.X, c.Source.Y, c.Source.W, c.Source.H};
    }
    if (!texture) return;
    const Rgba& k = c.Color;
    DrawQuad(_sdl, texture, src, o, ex, ey, k.r, k.g, k.b, k.a, SDL_BLENDMODE_BLEND);

    if (c.HitBlend <= 0 && c.Brightness <= 0) return;
    SDL_Texture* white = device ? WhiteShape(*device, *c.Tex) : _plain;
    if (!white) return;
    // Hit flash: the sprite's shape in white laid over it, so at 1 the sprite is white.
    if (c.HitBlend > 0)
        DrawQuad(_sdl, white, src, o, ex, ey, 1, 1, 1, k.a * std::min(c.HitBlend, 1.0f), SDL_BLENDMODE_BLEND);
    // Brightness: white light added inside the sprite's shape, which saturates to white at 1.
    if (c.Brightness > 0) {
        float b = std::min(c.Brightness, 1.0f);
        DrawQuad(_sdl, white, src, o, ex, ey, b, b, b, k.a, SDL_BLENDMODE_ADD);
    }
}

void Renderer::DrawText(const DrawCommand& c) {
    float sx = 1;
    float sy = 1;
    SDL_RenderGetScale(_sdl, &sx, &sy);
    // Rasterise at the target's real resolution so text stays sharp on dense screens.
    float scale = std::max(0.01f, std::max(sx, sy));
    int pixelSize = std::max(1, static_cast<int>(std::lround(c.FontSize * scale)));
    int align = static_cast<int>(c.Align) % 3;
    const TextTexture* t = Text(c.Text, pixelSize, align);
    if (!t) return;
    float w = static_cast<float>(t->w) / scale;
    float h = static_cast<float>(t->h) / scale;
    int row = static_cast<int>(c.Align) / 3;
    const LocalRect& r = c.Rect;
    float x = align == 0 ? r.X : align == 1 ? r.X + (r.W - w) / 2 : r.X + r.W - w;
    float y = row == 0 ? r.Y : row == 1 ? r.Y + (r.H - h) / 2 : r.Y + r.H - h;
    Vec2 o = c.ToScreen.Apply({x, y});
    SDL_Rect src{0, 0, t->w, t->h};
    DrawQuad(_sdl, t->texture, src, o, c.ToScreen.ApplyVector({w, 0}), c.ToScreen.ApplyVector({0, h}),
             c.Color.r, c.Color.g, c.Color.b, c.Color.a, SDL_BLENDMODE_BLEND);
}

Renderer::DeviceTexture* Renderer::Device(const std::shared_ptr<const Texture>& texture) {
    auto it = _textures.find(texture->Id());
    if (it != _textures.end()) return &it->second;
    DeviceTexture d;
    d.source = texture;
    d.normal = Upload(_sdl, texture->Surface());
    return &(_textures[texture->Id()] = d);
}

SDL_Texture* Renderer::WhiteShape(DeviceTexture& d, const Texture& texture) {
    if (d.white) return d.white;
    SDL_Surface* src = texture.Surface();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, src->w, src->h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    for (int y = 0; y < src->h; ++y) {
        const Uint8* in = static_cast<const Uint8*>(src->pixels) + static_cast<ptrdiff_t>(y) * src->pitch;
        Uint8* out = static_cast<Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
        for (int x = 0; x < src->w; ++x) {
            out[4 * x + 0] = out[4 * x + 1] = out[4 * x + 2] = 255;
            out[4 * x + 3] = in[4 * x + 3];
        }
    }
    d.white = Upload(_sdl, s);
    SDL_FreeSurface(s);
    return d.white;
}

const Renderer::TextTexture* Renderer::Text(const std::string& text, int pixelSize, int align) {
    TextKey key{text, pixelSize, align};
    if (auto it = _texts.find(key); it != _texts.end()) {
        it->second.lastUsed = _renders;
        return it->second.texture ? &it->second : nullptr;
    }
    if (!_fonts && !_fontMissing) {
        // The asset loader reports a missing font once; without one, labels draw nothing.
        _fonts = _engine.GetAssets().Load<Fonts>(Fonts::k_AssetPath);
        _fontMissing = !_fonts;
    }
    TextTexture t;
    t.lastUsed = _renders;
    if (TTF_Font* font = _fonts ? _fonts->At(pixelSize) : nullptr) {
        TTF_SetFontWrappedAlign(font, align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                      : align == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                                   : TTF_WRAPPED_ALIGN_RIGHT);
        // Rendered in white; the label's colour tints it when drawn, so one texture serves every colour.
        if (SDL_Surface* s =
                TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255}, 0)) {
            t.texture = Upload(_sdl, s);
            t.w = s->w;
            t.h = s->h;
            SDL_FreeSurface(s);
        }
    }
    // Failures are remembered too, so a bad string costs one attempt, not one a frame.
    auto& stored = _texts[key] = t;
    return stored.texture ? &stored : nullptr;
}

void Renderer::DropUnused() {
    for (auto it = _texts.begin(); it != _texts.end();) {
        if (it->second.lastUsed + k_textKeepRenders < _renders) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = _texts.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second.source.expired()) {
            if (it->second.normal) SDL_DestroyTexture(it->second.normal);
            if (it->second.white) SDL_DestroyTexture(it->second.white);
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

bool Renderer::SavePng(const std::filesystem::path& file, std::string& error) {
    int ow = 0;
    int oh = 0;
    if (SDL_GetRendererOutputSize(_sdl, &ow, &oh) != 0 || ow < 1 || oh < 1) {
        error = file.string() + ": nothing to capture (" + SDL_GetError() + ")";
        return false;
    }
    // Only the letterboxed view is read, at the target's own resolution; the buffer is as large as
    // the whole output so SDL's rounding of the view's size can never overrun it.
    SDL_Rect view;
    SDL_RenderGetViewport(_sdl, &view);
    float sx = 1;
    float sy = 1;
    SDL_RenderGetScale(_sdl, &sx, &sy);
    int w = std::clamp(static_cast<int>(std::floor(static_cast<float>(view.w) * sx)), 1, ow);
    int h = std::clamp(static_cast<int>(std::floor(static_cast<float>(view.h) * sy)), 1, oh);
    SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* s = whole ? SDL_CreateRGBSurfaceWithFormatFrom(whole->pixels, w, h, 32, whole->pitch,
                                                                SDL_PIXELFORMAT_RGBA32)
                           : nullptr;
    if (!s) {
        if (whole) SDL_FreeSurface(whole);
        error = file.string() + ": out of memory for the picture";
        return false;
    }
    bool ok = SDL_RenderReadPixels(_sdl, nullptr, SDL_PIXELFORMAT_RGBA32, whole->pixels, whole->pitch) == 0;
    if (!ok) error = file.string() + ": the frame cannot be read back (" + SDL_GetError() + ")";
    std::string png;
    if (ok && !EncodePng(s, png)) {
        ok = false;
        error = file.string() + ": cannot be written (" + IMG_GetError() + ")";
    }
    SDL_FreeSurface(s);
    SDL_FreeSurface(whole);
    return ok && WriteOutputFile(file, png, error);
}

std::vector<std::string> Renderer::TakeErrors() {
    std::vector<std::string> out;
    out.swap(_errors);
    return out;
}

bool Renderer::TakeRendered() {
    bool r = _rendered;
    _rendered = false;
    return r;
}

}  // namespace engine
