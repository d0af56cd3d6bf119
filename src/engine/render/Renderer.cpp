// Drawing the draw list with SDL_Renderer; device textures, text textures and PNG captures.
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/PngFile.h"
#include "engine/render/Screen.h"
#include "engine/render/WorldPass.h"
#include "engine/ui/Fonts.h"
#include "engine/ui/InterfacePass.h"

namespace engine {

namespace {

// Text textures unused for this many renders are dropped (a counting label makes a new one each step).
constexpr long k_textKeepRenders = 90;
// A shorter unchanged run is drawn as it is: laying a layer costs about as much as a few sprites.
constexpr size_t k_minLayerCommands = 6;
// Renders a command must stay the same before it goes into a layer.
constexpr int k_settleRenders = 10;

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

Renderer::Renderer(Engine& engine, SDL_Renderer* target) : _engine(engine), _sdl(target) {
    // A window's picture is redrawn every frame; an off-screen one only for captures, where a layer
    // would be made for one use. Layers pay only where the device lays one in a single premultiplied
    // blend (OpenGL): the software renderer's blends of whole-screen layers cost more than the
    // sprites they stand for once a fight's close-up moves the camera.
    _cacheLayers = SDL_RenderGetWindow(target) != nullptr && BlendsPremultiplied();
    engine.AddSystem(FramePhase::Draw, this, [this] { DrawPhase(); });
    SDL_Surface* white = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    if (white) {
        *static_cast<Uint32*>(white->pixels) = 0xffffffffu;
        _plain = Upload(_sdl, white);
        SDL_FreeSurface(white);
    }
}

Renderer::~Renderer() {
    DropLayers();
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
    if (_cacheLayers && _captures.empty()) {
        Rgba background = _background;
        int w = _layerW;
        int h = _layerH;
        Collect();
        int ow = 0;
        int oh = 0;
        SDL_GetRendererOutputSize(_sdl, &ow, &oh);
        // The target still shows this very picture: drawing it again would only cost.
        if (_painted && background == _background && ow == w && oh == h && _commands == _lastPainted) return;
        Paint();
    } else {
        Render();
    }
    std::vector<std::filesystem::path> files;
    files.swap(_captures);
    for (const auto& f : files) {
        std::string error;
        if (!SavePng(f, error)) _errors.push_back(error);
    }
}

void Renderer::SetCacheLayers(bool on) {
    _cacheLayers = on;
    if (!on) DropLayers();
}

void Renderer::Render() {
    Collect();
    Paint();
}

void Renderer::Collect() {
    int lw = 0;
    int lh = 0;
    SDL_RenderGetLogicalSize(_sdl, &lw, &lh);
    if (lw != Screen::Width() || lh != Screen::Height())
        SDL_RenderSetLogicalSize(_sdl, Screen::Width(), Screen::Height());
    Camera* camera = Camera::Main();
    _background = camera ? camera->Background : Rgba{0, 0, 0, 1};
    _commands.clear();
    if (camera) CollectWorld(_engine, *camera, _commands);
    CollectInterface(_engine, _commands);
}

void Renderer::Paint() {
    int ow = 0;
    int oh = 0;
    SDL_GetRendererOutputSize(_sdl, &ow, &oh);
    if (ow != _layerW || oh != _layerH) {
        DropLayers();
        _layerW = ow;
        _layerH = oh;
    }
    SDL_SetRenderDrawBlendMode(_sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_sdl, To8(_background.r), To8(_background.g), To8(_background.b), 255);
    SDL_RenderClear(_sdl);
    ++_renders;
    _direct = 0;

    std::vector<uint64_t> hashes;
    std::vector<const DrawCommand*> seq;
    seq.reserve(_commands.size());
    if (_cacheLayers) {
        hashes.reserve(_commands.size());
        for (const DrawCommand& c : _commands) hashes.push_back(c.Hash());
        FloatMovingCommands(hashes, seq);
    } else {
        for (const DrawCommand& c : _commands) seq.push_back(&c);
    }
    auto matches = [&](const Layer& l, size_t i) {
        if (l.commands.size() > seq.size() - i) return false;
        for (size_t j = 0; j < l.commands.size(); ++j)
            if (!(l.commands[j] == *seq[i + j])) return false;
        return true;
    };
    struct Laid {
        size_t start, end, layer;
    };
    std::vector<Laid> laid;
    size_t next = 0;  // layers before it were laid or skipped this frame
    bool buildFailed = false;
    for (size_t i = 0; i < seq.size();) {
        size_t best = _layers.size();
        if (_cacheLayers)
            for (size_t k = next; k < _layers.size(); ++k)
                if ((best == _layers.size() || _layers[k].commands.size() > _layers[best].commands.size()) &&
                    matches(_layers[k], i))
                    best = k;
        if (best < _layers.size()) {
            Layer& l = _layers[best];
            if (l.picture || l.light || l.empty || BuildLayer(l)) {
                LayLayer(l);
                laid.push_back({i, i + l.commands.size(), best});
                i += l.commands.size();
                next = best + 1;
                continue;
            }
            buildFailed = true;
        }
        Draw(*seq[i]);
        ++_direct;
        ++i;
    }
    std::vector<Layer> kept;
    if (_cacheLayers && !buildFailed) {
        // Every long enough run of settled commands becomes a layer: kept when one was laid for
        // exactly that run, else made anew (it is drawn into a picture when it next recurs).
        size_t li = 0;
        for (size_t a = 0; a < seq.size();) {
            if (!_unchanged[static_cast<size_t>(seq[a] - _commands.data())]) {
                ++a;
                continue;
            }
            size_t b = a;
            while (b < seq.size() && _unchanged[static_cast<size_t>(seq[b] - _commands.data())]) ++b;
            while (li < laid.size() && laid[li].end <= a) ++li;
            if (li < laid.size() && laid[li].start == a && laid[li].end == b) {
                kept.push_back(std::move(_layers[laid[li].layer]));
                _layers[laid[li].layer] = Layer{};
            } else if (b - a >= k_minLayerCommands) {
                Layer l;
                for (size_t j = a; j < b; ++j) l.commands.push_back(*seq[j]);
                kept.push_back(std::move(l));
            }
            a = b;
        }
    }
    if (buildFailed) {
        // A target that cannot hold layers draws everything directly from now on.
        SetCacheLayers(false);
    }
    if (_cacheLayers) {
        DropLayers();
        _layers = std::move(kept);
        _lastPainted = _commands;
    }
    DropUnused();
    _painted = true;
    _rendered = true;
}

namespace {

// The screen rectangle a command may touch, in logical pixels, with a margin for rounding.
struct Box {
    float x0, y0, x1, y1;
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

SDL_BlendMode Premultiplied() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                      SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                      SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

Box BoxOf(const DrawCommand& c) {
    constexpr float k_margin = 3;
    if (c.Type == DrawCommand::Kind::Text) {
        // Text may run past its rectangle: it is taken to touch everything.
        constexpr float k_all = 1e9f;
        return {-k_all, -k_all, k_all, k_all};
    }
    Vec2 corners[4] = {c.ToScreen.Apply({c.Rect.X, c.Rect.Y}),
                       c.ToScreen.Apply({c.Rect.X + c.Rect.W, c.Rect.Y}),
                       c.ToScreen.Apply({c.Rect.X, c.Rect.Y + c.Rect.H}),
                       c.ToScreen.Apply({c.Rect.X + c.Rect.W, c.Rect.Y + c.Rect.H})};
    Box b{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const Vec2& p : corners) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return {b.x0 - k_margin, b.y0 - k_margin, b.x1 + k_margin, b.y1 + k_margin};
}

}  // namespace

void Renderer::FloatMovingCommands(const std::vector<uint64_t>& hashes,
                                   std::vector<const DrawCommand*>& seq) {
    size_t n = _commands.size();
    _unchanged.assign(n, 0);
    // A command drawn the same for k_settleRenders renders in a row has settled (a hash collision
    // only costs a layer that never recurs). Sprites that change every few frames never settle, so
    // they do not keep making and dropping layers.
    std::vector<std::pair<uint64_t, int>> streaks(n);
    for (size_t i = 0; i < n; ++i) {
        auto it =
            std::lower_bound(_lastHashes.begin(), _lastHashes.end(), std::pair<uint64_t, int>{hashes[i], 0});
        int streak = it != _lastHashes.end() && it->first == hashes[i] ? it->second + 1 : 0;
        streaks[i] = {hashes[i], streak};
        _unchanged[i] = streak >= k_settleRenders ? 1 : 0;
    }
    std::sort(streaks.begin(), streaks.end());
    _lastHashes = std::move(streaks);
    // A changed command that touches none of the commands after it that stay in place may be drawn
    // after all of them: the picture is the same, and the unchanged ones around it join into one run.
    std::vector<char> floats(n, 0);
    std::vector<Box> staying;
    staying.reserve(n);
    for (size_t i = n; i-- > 0;) {
        Box b = BoxOf(_commands[i]);
        bool free = !_unchanged[i] &&
                    std::none_of(staying.begin(), staying.end(), [&](const Box& s) { return s.Overlaps(b); });
        if (free)
            floats[i] = 1;
        else
            staying.push_back(b);
    }
    for (size_t i = 0; i < n; ++i)
        if (!floats[i]) seq.push_back(&_commands[i]);
    for (size_t i = 0; i < n; ++i)
        if (floats[i]) seq.push_back(&_commands[i]);
}

bool Renderer::BlendsPremultiplied() const {
    SDL_Texture* t = SDL_CreateTexture(_sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (!t) return false;
    bool ok = SDL_SetTextureBlendMode(t, Premultiplied()) == 0;
    SDL_DestroyTexture(t);
    return ok;
}

bool Renderer::BuildLayer(Layer& layer) {
    if (_layerW < 1 || _layerH < 1) return false;
    SDL_Texture* t =
        SDL_CreateTexture(_sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, _layerW, _layerH);
    if (!t) return false;
    int lw = 0;
    int lh = 0;
    SDL_RenderGetLogicalSize(_sdl, &lw, &lh);
    bool ok = SDL_SetRenderTarget(_sdl, t) == 0;
    std::vector<Uint8> px;
    if (ok) {
        // The same logical size on a target of the same size: every command lands on the same pixels.
        SDL_RenderSetLogicalSize(_sdl, lw, lh);
        SDL_SetRenderDrawBlendMode(_sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(_sdl, 0, 0, 0, 0);
        SDL_RenderClear(_sdl);
        for (const DrawCommand& c : layer.commands) Draw(c);
        px.resize(static_cast<size_t>(_layerW) * static_cast<size_t>(_layerH) * 4);
        SDL_Rect all{0, 0, _layerW, _layerH};
        SDL_RenderSetLogicalSize(_sdl, 0, 0);
        ok = SDL_RenderReadPixels(_sdl, &all, SDL_PIXELFORMAT_RGBA32, px.data(), _layerW * 4) == 0;
        SDL_SetRenderTarget(_sdl, nullptr);
        SDL_RenderSetLogicalSize(_sdl, lw, lh);
    }
    // Only the part with ink is laid.
    int x0 = _layerW;
    int y0 = _layerH;
    int x1 = -1;
    int y1 = -1;
    const auto* words = reinterpret_cast<const Uint32*>(px.data());
    for (int y = 0; ok && y < _layerH; ++y)
        for (int x = 0; x < _layerW; ++x)
            if (words[static_cast<size_t>(y) * static_cast<size_t>(_layerW) + static_cast<size_t>(x)] != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    layer.box = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    if (ok && x1 < x0) {
        // Nothing shows (all outside the view): an empty layer is laid as nothing.
        layer.box = {0, 0, 0, 0};
        SDL_DestroyTexture(t);
        layer.empty = true;
        ++_layersBuilt;
        return true;
    }
    if (ok && SDL_SetTextureBlendMode(t, Premultiplied()) == 0) {
        SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
        layer.picture = t;
        ++_layersBuilt;
        return true;
    }
    SDL_DestroyTexture(t);
    if (!ok) return false;
    // The software renderer has no premultiplied blending. Where every pixel's colour is within its
    // alpha (nothing was added over transparency), the layer is laid in one ordinary blend of its
    // colours divided back by alpha. Otherwise the frame is first scaled by what shows through
    // (1 − alpha), then the premultiplied colour is added.
    bool straight = true;
    for (int y = y0; straight && y <= y1; ++y) {
        const Uint8* in =
            px.data() + (static_cast<size_t>(y) * static_cast<size_t>(_layerW) + static_cast<size_t>(x0)) * 4;
        for (int x = x0; x <= x1; ++x, in += 4)
            if (in[0] > in[3] || in[1] > in[3] || in[2] > in[3]) {
                straight = false;
                break;
            }
    }
    SDL_Surface* keep =
        straight ? nullptr
                 : SDL_CreateRGBSurfaceWithFormat(0, layer.box.w, layer.box.h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* light =
        SDL_CreateRGBSurfaceWithFormat(0, layer.box.w, layer.box.h, 32, SDL_PIXELFORMAT_RGBA32);
    if (light && (keep || straight)) {
        for (int y = 0; y < layer.box.h; ++y) {
            const Uint8* in =
                px.data() +
                (static_cast<size_t>(y + y0) * static_cast<size_t>(_layerW) + static_cast<size_t>(x0)) * 4;
            Uint8* l = static_cast<Uint8*>(light->pixels) + static_cast<ptrdiff_t>(y) * light->pitch;
            Uint8* k =
                keep ? static_cast<Uint8*>(keep->pixels) + static_cast<ptrdiff_t>(y) * keep->pitch : nullptr;
            for (int x = 0; x < layer.box.w; ++x, in += 4, l += 4) {
                if (straight) {
                    Uint8 a = in[3];
                    for (int ch = 0; ch < 3; ++ch)
                        l[ch] = a == 0 ? 0 : static_cast<Uint8>((in[ch] * 255 + a / 2) / a);
                    l[3] = a;
                    continue;
                }
                k[0] = k[1] = k[2] = static_cast<Uint8>(255 - in[3]);
                k[3] = 255;
                k += 4;
                l[0] = in[0];
                l[1] = in[1];
                l[2] = in[2];
                l[3] = 255;
            }
        }
        if (keep) layer.keep = SDL_CreateTextureFromSurface(_sdl, keep);
        layer.light = SDL_CreateTextureFromSurface(_sdl, light);
    }
    if (keep) SDL_FreeSurface(keep);
    if (light) SDL_FreeSurface(light);
    if ((!straight && !layer.keep) || !layer.light) {
        FreeLayer(layer);
        return false;
    }
    if (layer.keep) {
        SDL_SetTextureBlendMode(layer.keep, SDL_BLENDMODE_MOD);
        SDL_SetTextureScaleMode(layer.keep, SDL_ScaleModeNearest);
    }
    SDL_SetTextureBlendMode(layer.light, straight ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_ADD);
    SDL_SetTextureScaleMode(layer.light, SDL_ScaleModeNearest);
    ++_layersBuilt;
    return true;
}

void Renderer::LayLayer(const Layer& layer) {
    ++_layersLaid;
    if (layer.empty) return;
    int lw = 0;
    int lh = 0;
    SDL_RenderGetLogicalSize(_sdl, &lw, &lh);
    // Pixel for pixel, past the letterbox's scale.
    SDL_RenderSetLogicalSize(_sdl, 0, 0);
    if (layer.picture) {
        SDL_SetTextureColorMod(layer.picture, 255, 255, 255);
        SDL_SetTextureAlphaMod(layer.picture, 255);
        SDL_RenderCopy(_sdl, layer.picture, &layer.box, &layer.box);
    } else {
        if (layer.keep) SDL_RenderCopy(_sdl, layer.keep, nullptr, &layer.box);
        SDL_RenderCopy(_sdl, layer.light, nullptr, &layer.box);
    }
    SDL_RenderSetLogicalSize(_sdl, lw, lh);
}

void Renderer::FreeLayer(Layer& layer) {
    if (layer.picture) SDL_DestroyTexture(layer.picture);
    if (layer.keep) SDL_DestroyTexture(layer.keep);
    if (layer.light) SDL_DestroyTexture(layer.light);
    layer.picture = layer.keep = layer.light = nullptr;
}

void Renderer::DropLayers() {
    for (Layer& l : _layers) FreeLayer(l);
    _layers.clear();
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
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    if (std::string why; ok && !WritePng(*s, tmp, why)) {
        ok = false;
        error = file.string() + ": cannot be written (" + why + ")";
    }
    SDL_FreeSurface(s);
    SDL_FreeSurface(whole);
    if (ok) {
        std::error_code ec;
        std::filesystem::rename(tmp, file, ec);
        if (ec) {
            ok = false;
            error = file.string() + ": cannot be written (" + ec.message() + ")";
        }
    }
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
    }
    return ok;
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
