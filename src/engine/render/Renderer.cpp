// Drawing the draw list with SDL_Renderer; device textures, text textures and PNG captures.
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/Engine.h"
#include "engine/OutputFile.h"
#include "engine/render/Camera.h"
#include "engine/render/Fonts.h"
#include "engine/render/PngFile.h"
#include "engine/render/Screen.h"
#include "engine/render/SubBufferPresenter.h"
#include "engine/render/WorldPass.h"

namespace engine {

namespace {
// Text textures unused for this many renders are dropped (a counting label makes a new one each step).
constexpr long k_TextKeepRenders = 90;

Uint8 To8(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

float Length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

}  // namespace

Renderer::Renderer(Engine& engine, SDL_Renderer* target, std::vector<DrawPass> passes)
    : _engine(engine), _sdl(target), _passes(std::move(passes)) {
    // A window's picture is drawn every frame, mostly the same as the last; an off-screen one only
    // for captures, where a kept picture would serve once.
    _partial = SDL_RenderGetWindow(target) != nullptr;
    SDL_RendererInfo info{};
    _softwareTarget =
        SDL_GetRendererInfo(target, &info) == 0 && info.name && std::string(info.name) == "software";
    engine.AddSystem(FramePhase::Draw, this, [this] { DrawPhase(); });
    SDL_Surface* white = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    if (white) {
        *static_cast<Uint32*>(white->pixels) = 0xffffffffu;
        _plain = Upload(white);
        SDL_FreeSurface(white);
    }
}

Renderer::~Renderer() {
    for (Scratchpad& pad : _scratch)
        if (pad.texture) SDL_DestroyTexture(pad.texture);
    for (auto& [key, t] : _scaled) SDL_DestroyTexture(t.texture);
    if (_frame) SDL_DestroyTexture(_frame);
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
    // A held picture stays on the target, and a capture takes it as it is shown.
    if (!_engine.PictureHeld()) {
        Collect();
        // The target still shows this very picture: drawing it again would only cost.
        if (!_partial || !_captures.empty() || !Unchanged()) Paint(false);
    }
    std::vector<std::filesystem::path> files;
    files.swap(_captures);
    for (const auto& f : files) {
        std::string error;
        if (!SavePng(f, error)) _errors.push_back(error);
    }
}

void Renderer::SetPartialRedraw(bool on) {
    _partial = on;
    if (!on) _keptInTarget = false;
    if (!on && _frame) {
        SDL_DestroyTexture(_frame);
        _frame = nullptr;
    }
}

void Renderer::Render() {
    if (_engine.PictureHeld()) return;
    Collect();
    Paint(true);
}

void Renderer::Collect() {
    int lw = 0;
    int lh = 0;
    SDL_RenderGetLogicalSize(_sdl, &lw, &lh);
    if (lw != Screen::Width() || lh != Screen::Height())
        SDL_RenderSetLogicalSize(_sdl, Screen::Width(), Screen::Height());
    Camera* camera = _engine.MainCamera();
    _background = camera ? camera->Background : Rgba{0, 0, 0, 1};
    _commands.clear();
    if (camera) CollectWorld(_engine, *camera, _commands);
    for (const DrawPass& pass : _passes) pass(_commands);
}

namespace {

using Box = ScreenBox;

Box Union(const Box& a, const Box& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

constexpr float k_All = 1e9f;

// The logical rectangle a command may touch, with a margin for rounding: its own rectangle, or for a
// text `drawn`, the rectangle its picture is drawn in (text may run past its own).
Box BoxOf(const DrawCommand& c, const LocalRect* drawn = nullptr) {
    constexpr float k_Margin = 3;
    // Text whose picture is not known is taken to touch everything.
    if (c.Type == DrawCommand::Kind::Text && !drawn) return {-k_All, -k_All, k_All, k_All};
    const LocalRect& r = drawn ? *drawn : c.Rect;
    Vec2 corners[4] = {c.ToScreen.Apply({r.X, r.Y}), c.ToScreen.Apply({r.X + r.W, r.Y}),
                       c.ToScreen.Apply({r.X, r.Y + r.H}), c.ToScreen.Apply({r.X + r.W, r.Y + r.H})};
    Box b{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const Vec2& p : corners) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return {b.x0 - k_Margin, b.y0 - k_Margin, b.x1 + k_Margin, b.y1 + k_Margin};
}

// Joins overlapping rectangles until none overlap; more than k_MaxRects become their bounding box.
void Merge(std::vector<Box>& boxes) {
    constexpr size_t k_MaxRects = 24;
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < boxes.size() && !joined; ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                if (boxes[i].Overlaps(boxes[j])) {
                    boxes[i] = Union(boxes[i], boxes[j]);
                    boxes.erase(boxes.begin() + static_cast<ptrdiff_t>(j));
                    joined = true;
                    break;
                }
    }
    if (boxes.size() > k_MaxRects) {
        Box all = boxes[0];
        for (const Box& b : boxes) all = Union(all, b);
        boxes.assign(1, all);
    }
}

}  // namespace

bool Renderer::Unchanged() const {
    int ow = 0;
    int oh = 0;
    SDL_GetRendererOutputSize(_sdl, &ow, &oh);
    if ((!_frame && !_keptInTarget) || ow != _frameW || oh != _frameH || !(_background == _lastBackground) ||
        _commands.size() != _last.size())
        return false;
    for (size_t i = 0; i < _commands.size(); ++i)
        if (_commands[i].Hash() != _last[i].first) return false;
    return true;
}

void Renderer::Paint(bool wholeTarget) {
    ++_renders;
    _drawn = 0;
    _skipped = 0;
    if (_partial) PaintIntoFrame(wholeTarget);
    if (!_partial) {
        SDL_SetRenderDrawBlendMode(_sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(_sdl, To8(_background.r), To8(_background.g), To8(_background.b), 255);
        SDL_RenderClear(_sdl);
        FindCovers(nullptr);
        for (_current = 0; _current < _commands.size(); ++_current) Draw(_commands[_current]);
        _drawn = static_cast<int>(_commands.size());
        if (SubBufferPresenter* presenter = SubBufferPresenter::Of(_sdl)) presenter->NoteWhole();
    }
    DropUnused();
    TrimScaled();
    _rendered = true;
}

void Renderer::PaintIntoFrame(bool wholeTarget) {
    int ow = 0;
    int oh = 0;
    SDL_GetRendererOutputSize(_sdl, &ow, &oh);
    bool full = !(_background == _lastBackground);
    // A window presented without swaps keeps the picture in its own back buffer: drawn there
    // straight, with nothing to copy (and on software GL no second target to switch to and from).
    SubBufferPresenter* presenter = SubBufferPresenter::Of(_sdl);
    const bool direct = presenter != nullptr;
    if (direct) {
        if (_frame) SDL_DestroyTexture(_frame);
        _frame = nullptr;
        if (!_keptInTarget || ow != _frameW || oh != _frameH || presenter->Lost()) full = true;
        _keptInTarget = true;
        _frameW = ow;
        _frameH = oh;
    } else if (!_frame || ow != _frameW || oh != _frameH) {
        _keptInTarget = false;
        if (_frame) SDL_DestroyTexture(_frame);
        // In the target's own pixel format, the software renderer blends into the kept picture exactly
        // as into the target (off-screen targets are RGBA).
        SDL_Window* window = SDL_RenderGetWindow(_sdl);
        Uint32 format =
            window ? SDL_GetWindowPixelFormat(window) : static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32);
        if (format == SDL_PIXELFORMAT_UNKNOWN) format = SDL_PIXELFORMAT_ARGB8888;
        _frame =
            ow > 0 && oh > 0 ? SDL_CreateTexture(_sdl, format, SDL_TEXTUREACCESS_TARGET, ow, oh) : nullptr;
        if (!_frame && format != SDL_PIXELFORMAT_ARGB8888)
            _frame = SDL_CreateTexture(_sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, ow, oh);
        if (!_frame) {
            // A target that cannot keep a picture is drawn whole every time.
            _partial = false;
            return;
        }
        SDL_SetTextureBlendMode(_frame, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(_frame, SDL_ScaleModeNearest);
        _frameW = ow;
        _frameH = oh;
        full = true;
    }
    std::vector<std::pair<uint64_t, Box>> now;
    now.reserve(_commands.size());
    for (const DrawCommand& c : _commands) {
        LocalRect drawn;
        bool text = c.Type == DrawCommand::Kind::Text;
        now.emplace_back(c.Hash(), BoxOf(c, text && PlaceText(c, drawn) ? &drawn : nullptr));
    }

    std::vector<Box> damage;
    if (!full) {
        // A command drawn last time and this time, in the same order among such commands, leaves its
        // pixels as they are; the places of every other command, old or new, are drawn again.
        auto byHash = [](const std::vector<std::pair<uint64_t, Box>>& v) {
            std::vector<size_t> order(v.size());
            for (size_t i = 0; i < v.size(); ++i) order[i] = i;
            std::stable_sort(order.begin(), order.end(),
                             [&](size_t a, size_t b) { return v[a].first < v[b].first; });
            return order;
        };
        std::vector<size_t> newOrder = byHash(now);
        std::vector<size_t> oldOrder = byHash(_last);
        std::vector<char> newKept(now.size(), 0);
        std::vector<char> oldKept(_last.size(), 0);
        for (size_t i = 0, j = 0; i < newOrder.size() && j < oldOrder.size();) {
            uint64_t a = now[newOrder[i]].first;
            uint64_t b = _last[oldOrder[j]].first;
            if (a == b) {
                newKept[newOrder[i++]] = 1;
                oldKept[oldOrder[j++]] = 1;
            } else if (a < b) {
                ++i;
            } else {
                ++j;
            }
        }
        std::vector<size_t> newSeq;
        std::vector<size_t> oldSeq;
        for (size_t i = 0; i < now.size(); ++i)
            if (newKept[i])
                newSeq.push_back(i);
            else
                damage.push_back(now[i].second);
        for (size_t i = 0; i < _last.size(); ++i)
            if (oldKept[i])
                oldSeq.push_back(i);
            else
                damage.push_back(_last[i].second);
        for (size_t k = 0; k < newSeq.size(); ++k)
            if (now[newSeq[k]].first != _last[oldSeq[k]].first) {
                damage.push_back(now[newSeq[k]].second);
                damage.push_back(_last[oldSeq[k]].second);
            }
        // Only the view itself is ever drawn on.
        const Box view{0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
        std::vector<Box> inView;
        for (const Box& d : damage)
            if (d.Overlaps(view))
                inView.push_back({std::max(d.x0, 0.0f), std::max(d.y0, 0.0f), std::min(d.x1, view.x1),
                                  std::min(d.y1, view.y1)});
        damage = std::move(inView);
        Merge(damage);
        // Clipped passes pay while they cost less than a whole one. A sprite drawn as it is costs
        // the pixels that show; one turned or mirrored costs its whole size however little shows.
        auto cost = [&](size_t i, const Box& clip) {
            const Box& b = now[i].second;
            const Affine2& m = _commands[i].ToScreen;
            bool plain = m.X.x > 0 && m.Y.y > 0 && std::fabs(m.X.y) < 1e-3f && std::fabs(m.Y.x) < 1e-3f;
            if (!plain || b.x1 - b.x0 > 2 * k_All) return b.Area() > 4 * view.Area() ? view.Area() : b.Area();
            Box in{std::max(b.x0, clip.x0), std::max(b.y0, clip.y0), std::min(b.x1, clip.x1),
                   std::min(b.y1, clip.y1)};
            return in.x1 > in.x0 && in.y1 > in.y0 ? in.Area() : 0.0f;
        };
        float whole = view.Area();
        for (size_t i = 0; i < now.size(); ++i) whole += cost(i, view);
        float partial = 0;
        for (const Box& d : damage) {
            partial += d.Area();
            for (size_t i = 0; i < now.size(); ++i)
                if (now[i].second.Overlaps(d)) partial += cost(i, d);
        }
        full = partial > 0.6f * whole;
    }

    int lw = 0;
    int lh = 0;
    SDL_RenderGetLogicalSize(_sdl, &lw, &lh);
    SDL_SetRenderTarget(_sdl, _frame);
    // The same logical size on a target of the window's size: every command lands on the same pixels.
    SDL_RenderSetLogicalSize(_sdl, lw, lh);
    SDL_SetRenderDrawBlendMode(_sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_sdl, To8(_background.r), To8(_background.g), To8(_background.b), 255);
    if (full) {
        SDL_RenderClear(_sdl);
        FindCovers(nullptr);
        for (_current = 0; _current < _commands.size(); ++_current) Draw(_commands[_current]);
        _drawn = static_cast<int>(_commands.size());
        ++_fullRedraws;
    } else if (!damage.empty()) {
        // At a scale that is not whole, the pixels a clip rectangle lets through may lie a pixel
        // inside or outside the logical rectangle (OpenGL's scissor rounds its own way). So the clip
        // reaches this far past the damage, and the fill and the commands drawn again this far past
        // the clip, which keeps them in: a damaged pixel left out would keep the old picture, and one
        // let through but not filled would get its translucent sprites blended twice.
        // SDL's software renderer rounds a clip's far edges on their own, up to a pixel short of the
        // scaled rectangle (a damaged row left out): a pixel's reach keeps them in.
        float scaleX = 1;
        float scaleY = 1;
        SDL_RenderGetScale(_sdl, &scaleX, &scaleY);
        const int reach =
            _softwareTarget
                ? 1
                : 1 + static_cast<int>(std::ceil(1.0f / std::max(0.01f, std::min(scaleX, scaleY))));
        // The places each pass fills, and the commands any pass draws, whose covers count.
        std::vector<Box> covers;
        for (const Box& d : damage) {
            const float r = static_cast<float>(2 * reach + 1);
            covers.push_back(
                {std::floor(d.x0) - r, std::floor(d.y0) - r, std::ceil(d.x1) + r, std::ceil(d.y1) + r});
        }
        std::vector<char> drawn(_commands.size(), 0);
        for (size_t i = 0; i < _commands.size(); ++i)
            for (const Box& b : covers) drawn[i] = drawn[i] || now[i].second.Overlaps(b);
        FindCovers(&drawn);
        for (const Box& d : damage) {
            // Whole pixels around the damage; every command that may touch them is drawn again, in order.
            SDL_Rect clip{static_cast<int>(std::floor(d.x0)) - reach,
                          static_cast<int>(std::floor(d.y0)) - reach, 0, 0};
            clip.w = static_cast<int>(std::ceil(d.x1)) + reach - clip.x;
            clip.h = static_cast<int>(std::ceil(d.y1)) + reach - clip.y;
            const SDL_Rect fill{clip.x - reach, clip.y - reach, clip.w + 2 * reach, clip.h + 2 * reach};
            Box cover{static_cast<float>(fill.x), static_cast<float>(fill.y),
                      static_cast<float>(fill.x + fill.w), static_cast<float>(fill.y + fill.h)};
            SDL_RenderSetClipRect(_sdl, &clip);
            SDL_SetRenderDrawBlendMode(_sdl, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(_sdl, To8(_background.r), To8(_background.g), To8(_background.b), 255);
            SDL_RenderFillRect(_sdl, &fill);
            for (_current = 0; _current < _commands.size(); ++_current)
                if (now[_current].second.Overlaps(cover)) {
                    Draw(_commands[_current]);
                    ++_drawn;
                }
        }
        SDL_RenderSetClipRect(_sdl, nullptr);
        ++_partialRedraws;
    }
    SDL_SetRenderTarget(_sdl, nullptr);
    // A window's surface is made again when the window changes size or mode: it starts empty.
    SDL_Window* window = SDL_RenderGetWindow(_sdl);
    const bool targetKeeps = _softwareTarget || direct;
    const void* surface = _softwareTarget && window ? SDL_GetWindowSurface(window) : nullptr;
    bool wholeCopy = full || wholeTarget || !targetKeeps || surface != _targetSurface;
    _targetSurface = surface;
    // Target pixels of the changed places, from the letterbox's placement of the logical view.
    std::vector<SDL_Rect> copies;
    if (!wholeCopy) {
        SDL_Rect viewport{};
        float sx = 1;
        float sy = 1;
        SDL_RenderGetViewport(_sdl, &viewport);
        SDL_RenderGetScale(_sdl, &sx, &sy);
        // A pixel more on each side than the damage: the kept picture is right everywhere, so a copy
        // too large costs a little and one too small would leave a seam.
        for (const Box& d : damage) {
            int x0 =
                std::max(0, static_cast<int>(std::floor((static_cast<float>(viewport.x) + d.x0) * sx)) - 2);
            int y0 =
                std::max(0, static_cast<int>(std::floor((static_cast<float>(viewport.y) + d.y0) * sy)) - 2);
            int x1 =
                std::min(ow, static_cast<int>(std::ceil((static_cast<float>(viewport.x) + d.x1) * sx)) + 2);
            int y1 =
                std::min(oh, static_cast<int>(std::ceil((static_cast<float>(viewport.y) + d.y1) * sy)) + 2);
            if (x1 > x0 && y1 > y0) copies.push_back({x0, y0, x1 - x0, y1 - y0});
        }
    }
    if (direct) {
        // `full` drew the whole back buffer; otherwise only the copies' places changed on it.
        if (full)
            presenter->NoteWhole();
        else if (wholeCopy)
            presenter->SendWhole();
        for (const SDL_Rect& r : copies) presenter->NoteChanged(r);
    } else {
        // Pixel for pixel onto the target, past the letterbox's scale.
        SDL_RenderSetLogicalSize(_sdl, 0, 0);
        if (wholeCopy)
            SDL_RenderCopy(_sdl, _frame, nullptr, nullptr);
        else
            for (const SDL_Rect& r : copies) SDL_RenderCopy(_sdl, _frame, &r, &r);
        SDL_RenderSetLogicalSize(_sdl, lw, lh);
    }
    _last = std::move(now);
    _lastBackground = _background;
}

namespace {

// False when the parallelogram at `o` with edges `ex`, `ey` (logical pixels) lies wholly outside the
// view and the clip rectangle, with a pixel to spare for SDL's rounding: it would touch no pixel.
bool Touches(SDL_Renderer* r, Vec2 o, Vec2 ex, Vec2 ey) {
    int lw = 0;
    int lh = 0;
    SDL_RenderGetLogicalSize(r, &lw, &lh);
    if (lw < 1 || lh < 1) return true;
    float x0 = 0;
    float y0 = 0;
    float x1 = static_cast<float>(lw);
    float y1 = static_cast<float>(lh);
    if (SDL_RenderIsClipEnabled(r)) {
        SDL_Rect clip{};
        SDL_RenderGetClipRect(r, &clip);
        x0 = std::max(x0, static_cast<float>(clip.x));
        y0 = std::max(y0, static_cast<float>(clip.y));
        x1 = std::min(x1, static_cast<float>(clip.x + clip.w));
        y1 = std::min(y1, static_cast<float>(clip.y + clip.h));
    }
    constexpr float k_Spare = 2;
    const Vec2 c[4] = {o, o + ex, o + ey, o + ex + ey};
    float minX = c[0].x;
    float maxX = c[0].x;
    float minY = c[0].y;
    float maxY = c[0].y;
    for (const Vec2& p : c) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return maxX > x0 - k_Spare && minX < x1 + k_Spare && maxY > y0 - k_Spare && minY < y1 + k_Spare;
}

// The 32-bit pixels of a locked texture, read with bilinear filtering; a sample past the edge takes the
// edge pixel's colour at no alpha, so turned edges fade without darkening.
struct PixelView {
    const uint8_t* data = nullptr;
    int pitch = 0;
    int x = 0, y = 0, w = 0, h = 0;  // the rectangle read
    uint32_t alphaMask = 0xff000000u;

    uint32_t At(int px, int py) const {
        bool outside = px < 0 || py < 0 || px >= w || py >= h;
        px = std::clamp(px, 0, w - 1);
        py = std::clamp(py, 0, h - 1);
        uint32_t v = 0;
        std::memcpy(&v, data + static_cast<ptrdiff_t>(y + py) * pitch + static_cast<ptrdiff_t>(x + px) * 4,
                    4);
        return outside ? v & ~alphaMask : v;
    }
    // The pixel at (u, v) in pixel units of the rectangle (pixel centres at half units).
    uint32_t Sample(float u, float v) const {
        u -= 0.5f;
        v -= 0.5f;
        const float fu = std::floor(u);
        const float fv = std::floor(v);
        if (fu < -1 || fv < -1 || fu > static_cast<float>(w) || fv > static_cast<float>(h)) return 0;
        const int iu = static_cast<int>(fu);
        const int iv = static_cast<int>(fv);
        const auto wx = static_cast<uint32_t>((u - fu) * 256.0f);
        const auto wy = static_cast<uint32_t>((v - fv) * 256.0f);
        auto lerp = [](uint32_t a, uint32_t b, uint32_t t) {
            // Two channels at a time, each in a 16-bit lane.
            uint32_t rb = ((a & 0x00ff00ffu) * (256 - t) + (b & 0x00ff00ffu) * t) >> 8;
            uint32_t ag = (((a >> 8) & 0x00ff00ffu) * (256 - t) + ((b >> 8) & 0x00ff00ffu) * t) >> 8;
            return (rb & 0x00ff00ffu) | ((ag & 0x00ff00ffu) << 8);
        };
        if (iu >= 0 && iv >= 0 && iu + 1 < w && iv + 1 < h) {
            // All four inside: read straight, the same pixels At would give.
            const uint8_t* p =
                data + static_cast<ptrdiff_t>(y + iv) * pitch + static_cast<ptrdiff_t>(x + iu) * 4;
            uint32_t q[4];
            std::memcpy(&q[0], p, 8);
            std::memcpy(&q[2], p + pitch, 8);
            return lerp(lerp(q[0], q[1], wx), lerp(q[2], q[3], wx), wy);
        }
        return lerp(lerp(At(iu, iv), At(iu + 1, iv), wx), lerp(At(iu, iv + 1), At(iu + 1, iv + 1), wx), wy);
    }
};

uint32_t AlphaMask(Uint32 format) {
    int bpp = 0;
    Uint32 rm = 0;
    Uint32 gm = 0;
    Uint32 bm = 0;
    Uint32 am = 0;
    if (!SDL_PixelFormatEnumToMasks(format, &bpp, &rm, &gm, &bm, &am) || bpp != 32) return 0;
    return am;
}

// The pixels of a locked streaming texture.
struct Locked {
    void* pixels = nullptr;
    int pitch = 0;
};

// True when `t` is a streaming texture of 32-bit pixels, whose format and size it gives.
bool Streaming32(SDL_Texture* t, Uint32& format, int& w, int& h) {
    int access = 0;
    return SDL_QueryTexture(t, &format, &access, &w, &h) == 0 && access == SDL_TEXTUREACCESS_STREAMING &&
           SDL_BYTESPERPIXEL(format) == 4;
}

// Locks the streaming textures `in` and `out`, runs `fill(in, out)` on their pixels and unlocks them;
// false when a lock or `fill` fails. Locking waits for any copy still queued from either.
template <class F>
bool WithPixels(SDL_Texture* in, SDL_Texture* out, F&& fill) {
    Locked a;
    Locked b;
    bool ok = false;
    if (SDL_LockTexture(in, nullptr, &a.pixels, &a.pitch) == 0) {
        if (SDL_LockTexture(out, nullptr, &b.pixels, &b.pitch) == 0) {
            ok = fill(a, b);
            SDL_UnlockTexture(out);
        }
        SDL_UnlockTexture(in);
    }
    return ok;
}

// True when `texture` is a streaming ARGB texture holding all of `src`; gives its format and size.
bool ReadableArgb(SDL_Texture* texture, const SDL_Rect& src, Uint32& format, int& tw, int& th) {
    return Streaming32(texture, format, tw, th) && format == SDL_PIXELFORMAT_ARGB8888 && src.x >= 0 &&
           src.y >= 0 && src.x + src.w <= tw && src.y + src.h <= th;
}

// A new streaming w × h texture of `format` filled by `fill(source's pixels, its pixels)`; null when
// it cannot be made or filled.
template <class F>
SDL_Texture* NewFilled(SDL_Renderer* r, SDL_Texture* source, Uint32 format, int w, int h, F&& fill) {
    SDL_Texture* out = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (out && !WithPixels(source, out, fill)) {
        SDL_DestroyTexture(out);
        out = nullptr;
    }
    return out;
}

// `src` of the tw × th pixels `in` stretched over the whole w × h of `out` by SDL's own linear
// stretch, the one its whole copy makes before blending: the sampling of a pixel depends on the copy
// alone, so a clipped copy and a whole one agree.
bool StretchLinear(const Locked& in, int tw, int th, const SDL_Rect& src, const Locked& out, int w, int h,
                   Uint32 format) {
    SDL_Surface* a = SDL_CreateRGBSurfaceWithFormatFrom(in.pixels, tw, th, 32, in.pitch, format);
    SDL_Surface* b = SDL_CreateRGBSurfaceWithFormatFrom(out.pixels, w, h, 32, out.pitch, format);
    SDL_Rect from = src;
    const bool ok = a && b && SDL_SoftStretchLinear(a, &from, b, nullptr) == 0;
    if (a) SDL_FreeSurface(a);
    if (b) SDL_FreeSurface(b);
    return ok;
}

// A turn of an outW × outH rectangle, its angle rounded to the step that moves the corners half a
// pixel (finer turns would not show): the steps, the cosine and sine, the box that holds it.
struct Turn {
    int steps = 0;
    float c = 1, s = 0;
    int boxW = 0, boxH = 0;
};

Turn TurnOf(int outW, int outH, double angle) {
    Turn t;
    const double radius = 0.5 * std::hypot(static_cast<double>(outW), static_cast<double>(outH));
    const double step = std::max(0.05, 0.5 / radius * 180.0 / k_Pi);
    t.steps = static_cast<int>(std::lround(std::remainder(angle, 360.0) / step));
    const double rad = static_cast<double>(t.steps) * step * k_Pi / 180.0;
    t.c = static_cast<float>(std::cos(rad));
    t.s = static_cast<float>(std::sin(rad));
    t.boxW = static_cast<int>(std::ceil(std::fabs(outW * t.c) + std::fabs(outH * t.s))) + 2;
    t.boxH = static_cast<int>(std::ceil(std::fabs(outW * t.s) + std::fabs(outH * t.c))) + 2;
    return t;
}

// Fills the box of `t` in `to` with `rect` of `in` (outW × outH pixels) turned by `t`, by bilinear
// sampling about the box's centre.
void TurnPixels(const Locked& in, const SDL_Rect& rect, uint32_t alphaMask, const Turn& t, int outW, int outH,
                const Locked& to) {
    PixelView view{
        static_cast<const uint8_t*>(in.pixels), in.pitch, rect.x, rect.y, rect.w, rect.h, alphaMask};
    // Each box pixel's centre turned back onto the rectangle (clockwise on screen, y down).
    const float hw = 0.5f * static_cast<float>(t.boxW);
    const float hh = 0.5f * static_cast<float>(t.boxH);
    // Along a row the sample moves by (c, -s) a pixel; only the run of pixels whose sample can land
    // on the rectangle (a pixel to spare each side) is sampled, the rest of the row is clear.
    auto run = [](float at, float per, float lo, float hi, int n, int& from, int& until) {
        if (std::fabs(per) < 1e-6f) {
            if (at < lo || at > hi) until = from - 1;
            return;
        }
        float a = (lo - at) / per;
        float b = (hi - at) / per;
        if (a > b) std::swap(a, b);
        from = std::max(from, static_cast<int>(std::floor(a)) - 1);
        until = std::min(until, std::min(n - 1, static_cast<int>(std::ceil(b)) + 1));
    };
    for (int y = 0; y < t.boxH; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(to.pixels) +
                                                static_cast<ptrdiff_t>(y) * to.pitch);
        const float dy = static_cast<float>(y) + 0.5f - hh;
        const float u0 = t.c * (0.5f - hw) + t.s * dy + 0.5f * static_cast<float>(outW);
        const float v0 = -t.s * (0.5f - hw) + t.c * dy + 0.5f * static_cast<float>(outH);
        int from = 0;
        int last = t.boxW - 1;
        run(u0, t.c, -1.0f, static_cast<float>(rect.w) + 2.0f, t.boxW, from, last);
        run(v0, -t.s, -1.0f, static_cast<float>(rect.h) + 2.0f, t.boxW, from, last);
        std::fill(row, row + t.boxW, 0u);
        for (int x = from; x <= last; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - hw;
            row[x] = view.Sample(t.c * dx + t.s * dy + 0.5f * static_cast<float>(outW),
                                 -t.s * dx + t.c * dy + 0.5f * static_cast<float>(outH));
        }
    }
}

}  // namespace

Renderer::Placement Renderer::Place(SDL_Texture* texture, const SDL_Rect& src, Vec2 o, Vec2 ex, Vec2 ey) {
    Placement p;
    p.w = Length(ex);
    p.h = Length(ey);
    p.mirrored = ex.x * ey.y - ex.y * ey.x < 0;
    p.centre = o + (ex + ey) * 0.5f;
    Vec2 across = p.mirrored ? Vec2{-ex.x, -ex.y} : ex;
    p.angle = std::atan2(across.y, across.x) * 180.0 / k_Pi;
    p.turned = !(std::fabs(p.angle) < 0.01 || std::fabs(std::fabs(p.angle) - 180.0) < 0.01);
    // A round picture looks the same however it is turned or mirrored; on the software renderer
    // drawing it unturned saves turning a copy of it.
    if (p.turned && _softwareTarget && Round(texture, src)) {
        p.angle = 0;
        p.mirrored = false;
        p.turned = false;
    }
    SDL_RenderGetScale(_sdl, &p.sx, &p.sy);
    // Unturned quads snap their edges to the target's whole pixels, so neighbours (the cells of one
    // island) meet without a hairline gap: at a letterbox's scale SDL would scale a rectangle's place
    // and its size each on its own.
    const SDL_FRect dst{p.centre.x - p.w / 2, p.centre.y - p.h / 2, p.w, p.h};
    const int left = static_cast<int>(std::lround(dst.x * p.sx));
    const int top = static_cast<int>(std::lround(dst.y * p.sy));
    p.snapped = {left, top, static_cast<int>(std::lround((dst.x + dst.w) * p.sx)) - left,
                 static_cast<int>(std::lround((dst.y + dst.h) * p.sy)) - top};
    const bool flipX = p.mirrored != (std::fabs(p.angle) > 90.0);
    const bool flipY = std::fabs(p.angle) > 90.0;
    p.flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    return p;
}

// Draws `texture`'s `src` onto the screen parallelogram with corner `o` and edges `ex` (along the
// texture's rows) and `ey` (down its columns), as the nearest rotated, possibly mirrored, rectangle.
void Renderer::DrawQuad(SDL_Texture* texture, const SDL_Rect& src, Vec2 o, Vec2 ex, Vec2 ey, float red,
                        float green, float blue, float alpha, int blend) {
    SDL_Renderer* r = _sdl;
    const auto mode = static_cast<SDL_BlendMode>(blend);
    if (Length(ex) < 1e-3f || Length(ey) < 1e-3f || alpha <= 0) return;
    if (!Touches(r, o, ex, ey)) return;
    const Placement p = Place(texture, src, o, ex, ey);
    const bool turned = p.turned;
    const bool mirrored = p.mirrored;
    const double angle = p.angle;
    const Vec2 centre = p.centre;
    const float w = p.w;
    const float h = p.h;
    const float sx = p.sx;
    const float sy = p.sy;
    const SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
    const bool letterboxed = sx != 1 || sy != 1;
    if (!turned) {
        const SDL_Rect& snapped = p.snapped;
        if (letterboxed) SDL_RenderSetScale(r, 1, 1);
        const auto flip = static_cast<SDL_RendererFlip>(p.flip);
        if (_softwareTarget && _transient && flip == SDL_FLIP_NONE &&
            CopyStretched(texture, src, snapped, To8(red), To8(green), To8(blue), To8(alpha), mode)) {
        } else if (const ScaledTexture* scaled =
                       _softwareTarget ? Scaled(texture, src, snapped.w, snapped.h, flip) : nullptr) {
            CopyKept(*scaled, snapped, To8(red), To8(green), To8(blue), To8(alpha), mode);
        } else {
            SDL_SetTextureBlendMode(texture, mode);
            SDL_SetTextureColorMod(texture, To8(red), To8(green), To8(blue));
            SDL_SetTextureAlphaMod(texture, To8(alpha));
            if (flip == SDL_FLIP_NONE)
                SDL_RenderCopy(r, texture, &src, &snapped);
            else
                SDL_RenderCopyEx(r, texture, &src, &snapped, 0.0, nullptr, flip);
        }
        if (letterboxed) SDL_RenderSetScale(r, sx, sy);
        return;
    }
    if (_softwareTarget && !_transient) {
        // SDL's software renderer stretches and turns a fresh copy for every turned draw; the turned
        // copy is kept instead, at the target's own pixels, and copied 1:1 around the quad's centre.
        const int outW = static_cast<int>(std::lround(w * sx));
        const int outH = static_cast<int>(std::lround(h * sy));
        if (const ScaledTexture* t =
                Turned(texture, src, outW, outH, angle, mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE)) {
            SDL_Rect at{static_cast<int>(std::lround(centre.x * sx - 0.5 * t->boxW)),
                        static_cast<int>(std::lround(centre.y * sy - 0.5 * t->boxH)), t->boxW, t->boxH};
            if (letterboxed) SDL_RenderSetScale(r, 1, 1);
            CopyKept(*t, at, To8(red), To8(green), To8(blue), To8(alpha), mode);
            if (letterboxed) SDL_RenderSetScale(r, sx, sy);
            return;
        }
    }
    if (_softwareTarget && _transient && !mirrored) {
        // A turned particle changes size and angle every frame: turned the same way as a kept copy,
        // into a scratch, rather than by SDL's fresh stretched and turned copy with its allocations.
        if (letterboxed) SDL_RenderSetScale(r, 1, 1);
        const bool done = CopyTurned(
            texture, src, static_cast<int>(std::lround(w * sx)), static_cast<int>(std::lround(h * sy)), angle,
            {centre.x * sx, centre.y * sy}, To8(red), To8(green), To8(blue), To8(alpha), mode);
        if (letterboxed) SDL_RenderSetScale(r, sx, sy);
        if (done) return;
    }
    SDL_SetTextureBlendMode(texture, mode);
    SDL_SetTextureColorMod(texture, To8(red), To8(green), To8(blue));
    SDL_SetTextureAlphaMod(texture, To8(alpha));
    if (_softwareTarget && letterboxed) {
        // At a letterbox's scale SDL turns the picture at the logical size and stretches the result
        // onto the target, clipped, which samples it afresh in each clipped place; turned at the
        // target's own pixels, it is copied 1:1.
        SDL_FRect pixels{dst.x * sx, dst.y * sy, dst.w * sx, dst.h * sy};
        SDL_RenderSetScale(r, 1, 1);
        SDL_RenderCopyExF(r, texture, &src, &pixels, angle, nullptr,
                          mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        SDL_RenderSetScale(r, sx, sy);
    } else {
        SDL_RenderCopyExF(r, texture, &src, &dst, angle, nullptr,
                          mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    }
}

bool Renderer::CopyStretched(SDL_Texture* texture, const SDL_Rect& src, const SDL_Rect& dst, uint8_t red,
                             uint8_t green, uint8_t blue, uint8_t alpha, int mode) {
    if (dst.w < 1 || dst.h < 1) return true;
    Uint32 format = 0;
    int tw = 0;
    int th = 0;
    if (!ReadableArgb(texture, src, format, tw, th)) return false;
    SDL_Texture* scratch = Scratch(0, dst.w, dst.h);
    if (!scratch) return false;
    // The lock waits for the copy still queued from the scratch, so each picture is drawn before the
    // next one is stretched over it.
    if (!WithPixels(texture, scratch, [&](const Locked& in, const Locked& out) {
            return StretchLinear(in, tw, th, src, out, dst.w, dst.h, format);
        }))
        return false;
    const SDL_Rect part{0, 0, dst.w, dst.h};
    SDL_SetTextureBlendMode(scratch, static_cast<SDL_BlendMode>(mode));
    SDL_SetTextureColorMod(scratch, red, green, blue);
    SDL_SetTextureAlphaMod(scratch, alpha);
    CopyUncovered(scratch, part, dst);
    return true;
}

SDL_Texture* Renderer::Scratch(int slot, int w, int h) {
    Scratchpad& pad = _scratch[slot];
    if (!pad.texture || pad.w < w || pad.h < h) {
        if (pad.texture) SDL_DestroyTexture(pad.texture);
        pad.w = std::max(pad.w, w);
        pad.h = std::max(pad.h, h);
        pad.texture =
            SDL_CreateTexture(_sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, pad.w, pad.h);
        if (!pad.texture) pad.w = pad.h = 0;
    }
    return pad.texture;
}

bool Renderer::CopyTurned(SDL_Texture* texture, const SDL_Rect& src, int outW, int outH, double angle,
                          Vec2 centre, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, int mode) {
    if (outW < 1 || outH < 1) return true;
    Uint32 format = 0;
    int tw = 0;
    int th = 0;
    if (!ReadableArgb(texture, src, format, tw, th)) return false;
    const Turn t = TurnOf(outW, outH, angle);
    const double k = static_cast<double>(outW) / src.w;
    if (outW > src.w && std::fabs(k * src.h - outH) < 1.0) {
        // Enlarged evenly (a puff of smoke, grown): turned at the picture's own size, far fewer pixels
        // to sample, and that box stretched to the target's by SDL's linear stretch.
        Turn small = t;
        small.boxW = static_cast<int>(std::ceil(std::fabs(src.w * t.c) + std::fabs(src.h * t.s))) + 2;
        small.boxH = static_cast<int>(std::ceil(std::fabs(src.w * t.s) + std::fabs(src.h * t.c))) + 2;
        const int bigW = static_cast<int>(std::lround(small.boxW * k));
        const int bigH = static_cast<int>(std::lround(small.boxH * k));
        SDL_Texture* turned = Scratch(1, small.boxW, small.boxH);
        SDL_Texture* big = Scratch(0, bigW, bigH);
        if (!turned || !big) return false;
        const Scratchpad& pad = _scratch[1];
        if (!WithPixels(texture, turned,
                        [&](const Locked& in, const Locked& out) {
                            TurnPixels(in, src, AlphaMask(format), small, src.w, src.h, out);
                            return true;
                        }) ||
            !WithPixels(turned, big, [&](const Locked& in, const Locked& out) {
                return StretchLinear(in, pad.w, pad.h, {0, 0, small.boxW, small.boxH}, out, bigW, bigH,
                                     format);
            }))
            return false;
        const SDL_Rect part{0, 0, bigW, bigH};
        const SDL_Rect at{static_cast<int>(std::lround(centre.x - 0.5 * bigW)),
                          static_cast<int>(std::lround(centre.y - 0.5 * bigH)), bigW, bigH};
        SDL_SetTextureBlendMode(big, static_cast<SDL_BlendMode>(mode));
        SDL_SetTextureColorMod(big, red, green, blue);
        SDL_SetTextureAlphaMod(big, alpha);
        CopyUncovered(big, part, at);
        return true;
    }
    SDL_Texture* flat = Scratch(0, outW, outH);
    SDL_Texture* box = Scratch(1, t.boxW, t.boxH);
    if (!flat || !box) return false;
    // Stretched as a kept turned copy is, then turned into the second scratch; each lock waits for
    // the copy still queued from its scratch.
    if (!WithPixels(texture, flat,
                    [&](const Locked& in, const Locked& out) {
                        return StretchLinear(in, tw, th, src, out, outW, outH, format);
                    }) ||
        !WithPixels(flat, box, [&](const Locked& in, const Locked& out) {
            TurnPixels(in, {0, 0, outW, outH}, AlphaMask(format), t, outW, outH, out);
            return true;
        }))
        return false;
    const SDL_Rect part{0, 0, t.boxW, t.boxH};
    const SDL_Rect at{static_cast<int>(std::lround(centre.x - 0.5 * t.boxW)),
                      static_cast<int>(std::lround(centre.y - 0.5 * t.boxH)), t.boxW, t.boxH};
    SDL_SetTextureBlendMode(box, static_cast<SDL_BlendMode>(mode));
    SDL_SetTextureColorMod(box, red, green, blue);
    SDL_SetTextureAlphaMod(box, alpha);
    CopyUncovered(box, part, at);
    return true;
}

void Renderer::CopyKept(const ScaledTexture& kept, const SDL_Rect& dst, uint8_t red, uint8_t green,
                        uint8_t blue, uint8_t alpha, int mode) {
    auto m = static_cast<SDL_BlendMode>(mode);
    const ScaledTexture* copy = &kept;
    // SDL blends a tinted copy a pixel at a time, and an untinted one with its vector blitter: a
    // colour tint, or any tint of an opaque picture (a veil over an island), is multiplied into a
    // copy of its own. Not a fading alpha of a shaped picture (a troop's flash, its fall), which
    // would make a copy a frame. The choice is the command's alone, never the renderer's history,
    // so a picture drawn again in a changed place comes out as in a whole redraw.
    if (m == SDL_BLENDMODE_BLEND && (red & green & blue & alpha) != 255 && (alpha == 255 || kept.opaque)) {
        const uint32_t tint = static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(red) << 16 |
                              static_cast<uint32_t>(green) << 8 | blue;
        if (const ScaledTexture* tinted = Tinted(kept, tint)) {
            copy = tinted;
            red = green = blue = alpha = 255;
        }
    }
    // Blending a pixel of whole alpha gives the pixel itself: copying it costs a fraction.
    if (m == SDL_BLENDMODE_BLEND && copy->opaque && alpha == 255) m = SDL_BLENDMODE_NONE;
    SDL_SetTextureBlendMode(copy->texture, m);
    SDL_SetTextureColorMod(copy->texture, red, green, blue);
    SDL_SetTextureAlphaMod(copy->texture, alpha);
    CopyUncovered(copy->texture, SDL_Rect{0, 0, copy->boxW, copy->boxH}, dst);
}

namespace {

// The parts of `r` outside `hole`, appended to `out`: the rows above and below it, then the columns
// beside it.
void Subtract(const SDL_Rect& r, const SDL_Rect& hole, std::vector<SDL_Rect>& out) {
    SDL_Rect in{};
    if (!SDL_IntersectRect(&r, &hole, &in)) {
        out.push_back(r);
        return;
    }
    if (in.y > r.y) out.push_back({r.x, r.y, r.w, in.y - r.y});
    if (in.y + in.h < r.y + r.h) out.push_back({r.x, in.y + in.h, r.w, r.y + r.h - in.y - in.h});
    if (in.x > r.x) out.push_back({r.x, in.y, in.x - r.x, in.h});
    if (in.x + in.w < r.x + r.w) out.push_back({in.x + in.w, in.y, r.x + r.w - in.x - in.w, in.h});
}

long AreaIn(const SDL_Rect& r, const SDL_Rect& view) {
    SDL_Rect in{};
    return SDL_IntersectRect(&r, &view, &in) ? static_cast<long>(in.w) * in.h : 0;
}

// The largest rectangle of pixels with whole alpha among the w × h 32-bit pixels at `pixels`: row by
// row, the height of the whole-alpha column above each pixel, and the largest rectangle under those
// heights.
SDL_Rect LargestSolid(const uint8_t* pixels, int pitch, int w, int h, uint32_t alphaMask) {
    SDL_Rect best{0, 0, 0, 0};
    long bestArea = 0;
    std::vector<int> height(static_cast<size_t>(w), 0);
    std::vector<int> stack;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
        for (int x = 0; x < w; ++x) {
            uint32_t v = 0;
            std::memcpy(&v, row + static_cast<ptrdiff_t>(x) * 4, 4);
            height[static_cast<size_t>(x)] =
                (v & alphaMask) == alphaMask ? height[static_cast<size_t>(x)] + 1 : 0;
        }
        stack.clear();
        for (int x = 0; x <= w; ++x) {
            const int here = x < w ? height[static_cast<size_t>(x)] : 0;
            while (!stack.empty() && height[static_cast<size_t>(stack.back())] >= here) {
                const int tall = height[static_cast<size_t>(stack.back())];
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1;
                if (static_cast<long>(tall) * (x - left) > bestArea) {
                    bestArea = static_cast<long>(tall) * (x - left);
                    best = {left, y - tall + 1, x - left, tall};
                }
            }
            stack.push_back(x);
        }
    }
    return best;
}

}  // namespace

void Renderer::CopyUncovered(SDL_Texture* texture, const SDL_Rect& src, const SDL_Rect& dst) {
    // Only covers of later commands: a picture's pixels under a whole-alpha pixel drawn after it
    // never show, whatever lies between.
    auto later = std::upper_bound(_covers.begin(), _covers.end(), _current,
                                  [](size_t i, const Cover& c) { return i < c.command; });
    if (later == _covers.end()) {
        SDL_RenderCopy(_sdl, texture, &src, &dst);
        return;
    }
    // Past this many pieces the rest is drawn as it is: the same pixels, a little more work.
    constexpr size_t k_MaxPieces = 32;
    _pieces.assign(1, dst);
    std::vector<SDL_Rect> next;
    for (; later != _covers.end() && !_pieces.empty() && _pieces.size() <= k_MaxPieces; ++later) {
        if (!SDL_HasIntersection(&dst, &later->rect)) continue;
        next.clear();
        for (const SDL_Rect& p : _pieces) Subtract(p, later->rect, next);
        _pieces.swap(next);
    }
    float sx = 1;
    float sy = 1;
    SDL_RenderGetScale(_sdl, &sx, &sy);
    SDL_Rect view{};
    SDL_RenderGetViewport(_sdl, &view);
    view = {0, 0, static_cast<int>(std::lround(static_cast<float>(view.w) * sx)),
            static_cast<int>(std::lround(static_cast<float>(view.h) * sy))};
    long left = 0;
    for (const SDL_Rect& p : _pieces) {
        const SDL_Rect from{src.x + p.x - dst.x, src.y + p.y - dst.y, p.w, p.h};
        SDL_RenderCopy(_sdl, texture, &from, &p);
        left += AreaIn(p, view);
    }
    _skipped += AreaIn(dst, view) - left;
}

void Renderer::FindCovers(const std::vector<char>* drawn) {
    _covers.clear();
    if (!_softwareTarget || !_skipCovered) return;
    for (size_t i = 0; i < _commands.size(); ++i) {
        SDL_Rect r{};
        if ((!drawn || (*drawn)[i]) && CoverOf(_commands[i], r)) _covers.push_back({i, r});
    }
}

bool Renderer::CoverOf(const DrawCommand& c, SDL_Rect& out) {
    // Smaller covers hide too little to pay for the pieces they cut.
    constexpr int k_Least = 24;
    if (c.Type == DrawCommand::Kind::Text || !c.Tex || c.Transient || To8(c.Color.a) != 255) return false;
    DeviceTexture* device = Device(c.Tex);
    if (!device || !device->normal) return false;
    const SDL_Rect src{c.Source.X, c.Source.Y, c.Source.W, c.Source.H};
    const Vec2 o = c.ToScreen.Apply({c.Rect.X, c.Rect.Y});
    const Vec2 ex = c.ToScreen.ApplyVector({c.Rect.W, 0});
    const Vec2 ey = c.ToScreen.ApplyVector({0, c.Rect.H});
    if (Length(ex) < 1e-3f || Length(ey) < 1e-3f || !Touches(_sdl, o, ex, ey)) return false;
    const Placement p = Place(device->normal, src, o, ex, ey);
    if (p.turned || p.snapped.w < k_Least || p.snapped.h < k_Least) return false;
    // As DrawQuad draws it: a kept stretched copy, copied 1:1 (a tint multiplied in keeps its alpha).
    const ScaledTexture* scaled = Scaled(device->normal, src, p.snapped.w, p.snapped.h, p.flip);
    if (!scaled || !scaled->key) return false;
    ScaledTexture& kept = _scaled.find(*scaled->key)->second;
    // A copy made for this render alone (a zoom makes new ones every frame) is not worth the search.
    if (!kept.solidKnown && kept.made == _renders) return false;
    if (!kept.solidKnown) {
        kept.solidKnown = true;
        Uint32 format = 0;
        int w = 0;
        int h = 0;
        void* pixels = nullptr;
        int pitch = 0;
        const uint32_t alphaMask = Streaming32(kept.texture, format, w, h) ? AlphaMask(format) : 0;
        if (alphaMask && SDL_LockTexture(kept.texture, nullptr, &pixels, &pitch) == 0) {
            kept.solid = LargestSolid(static_cast<const uint8_t*>(pixels), pitch, w, h, alphaMask);
            SDL_UnlockTexture(kept.texture);
        }
    }
    if (kept.solid.w < k_Least || kept.solid.h < k_Least) return false;
    out = {p.snapped.x + kept.solid.x, p.snapped.y + kept.solid.y, kept.solid.w, kept.solid.h};
    return true;
}

const Renderer::ScaledTexture* Renderer::Tinted(const ScaledTexture& kept, uint32_t tint) {
    if (!kept.key || kept.key->tint != 0) return nullptr;
    ScaledKey key = *kept.key;
    key.tint = tint;
    if (const ScaledTexture* found = FindKept(key)) return found;
    Uint32 format = 0;
    int w = 0;
    int h = 0;
    if (!Streaming32(kept.texture, format, w, h) || format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
    SDL_Texture* out = NewFilled(_sdl, kept.texture, format, w, h, [&](const Locked& from, const Locked& to) {
        // SDL's own modulation: each channel times its factor, over 255, looked up by channel.
        uint32_t table[4][256];
        for (uint32_t k = 0; k < 4; ++k) {
            const uint32_t f = (tint >> (8 * k)) & 0xff;
            for (uint32_t v = 0; v < 256; ++v) table[k][v] = (v * f / 255) << (8 * k);
        }
        for (int y = 0; y < h; ++y) {
            const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(from.pixels) +
                                                               static_cast<ptrdiff_t>(y) * from.pitch);
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(to.pixels) +
                                                    static_cast<ptrdiff_t>(y) * to.pitch);
            for (int x = 0; x < w; ++x) {
                const uint32_t v = in[x];
                row[x] = table[0][v & 0xff] | table[1][(v >> 8) & 0xff] | table[2][(v >> 16) & 0xff] |
                         table[3][v >> 24];
            }
        }
        return true;
    });
    if (!out) return nullptr;
    return &Keep(key, out, w, h, kept.opaque && (tint >> 24) == 255);
}

void Renderer::Draw(const DrawCommand& c) {
    _transient = false;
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
    _transient = c.Transient;
    const Rgba& k = c.Color;
    DrawQuad(texture, src, o, ex, ey, k.r, k.g, k.b, k.a, SDL_BLENDMODE_BLEND);

    if (c.HitBlend <= 0 && c.Brightness <= 0) return;
    SDL_Texture* white = device ? WhiteShape(*device, *c.Tex) : _plain;
    if (!white) return;
    // Hit flash: the sprite's shape in white laid over it, so at 1 the sprite is white.
    if (c.HitBlend > 0)
        DrawQuad(white, src, o, ex, ey, 1, 1, 1, k.a * std::min(c.HitBlend, 1.0f), SDL_BLENDMODE_BLEND);
    // Brightness: white light added inside the sprite's shape, which saturates to white at 1.
    if (c.Brightness > 0) {
        float b = std::min(c.Brightness, 1.0f);
        DrawQuad(white, src, o, ex, ey, b, b, b, k.a, SDL_BLENDMODE_ADD);
    }
}

const Renderer::TextTexture* Renderer::PlaceText(const DrawCommand& c, LocalRect& drawn) {
    float sx = 1;
    float sy = 1;
    SDL_RenderGetScale(_sdl, &sx, &sy);
    // Rasterise at the target's real resolution so text stays sharp on dense screens.
    float scale = std::max(0.01f, std::max(sx, sy));
    int pixelSize = std::max(1, static_cast<int>(std::lround(c.FontSize * scale)));
    int align = static_cast<int>(c.Align) % 3;
    const TextTexture* t = Text(c.Text, pixelSize, align);
    if (!t) return nullptr;
    float w = static_cast<float>(t->w) / scale;
    float h = static_cast<float>(t->h) / scale;
    int row = static_cast<int>(c.Align) / 3;
    const LocalRect& r = c.Rect;
    float x = align == 0 ? r.X : align == 1 ? r.X + (r.W - w) / 2 : r.X + r.W - w;
    float y = row == 0 ? r.Y : row == 1 ? r.Y + (r.H - h) / 2 : r.Y + r.H - h;
    drawn = {x, y, w, h};
    return t;
}

void Renderer::DrawText(const DrawCommand& c) {
    LocalRect d;
    const TextTexture* t = PlaceText(c, d);
    if (!t) return;
    Vec2 o = c.ToScreen.Apply({d.X, d.Y});
    SDL_Rect src{0, 0, t->w, t->h};
    DrawQuad(t->texture, src, o, c.ToScreen.ApplyVector({d.W, 0}), c.ToScreen.ApplyVector({0, d.H}),
             c.Color.r, c.Color.g, c.Color.b, c.Color.a, SDL_BLENDMODE_BLEND);
}

SDL_Texture* Renderer::Upload(SDL_Surface* s) {
    SDL_Texture* t = nullptr;
    if (_softwareTarget && s->format->BytesPerPixel == 4) {
        // Streaming, so that its pixels can be read for the stretched copies (see Scaled). In ARGB
        // order, the target's own with alpha: SDL blends that onto it with its vector blitter, and
        // any other order a pixel at a time through its generic one, several times slower.
        t = SDL_CreateTexture(_sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, s->w, s->h);
        void* pixels = nullptr;
        int pitch = 0;
        bool ok = t && SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0;
        if (ok) {
            ok = SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch,
                                   SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
            SDL_UnlockTexture(t);
        }
        if (t && !ok) {
            SDL_DestroyTexture(t);
            t = nullptr;
        }
        if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
    if (!t) t = SDL_CreateTextureFromSurface(_sdl, s);
    if (t) SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

const Renderer::ScaledTexture* Renderer::Scaled(SDL_Texture* texture, const SDL_Rect& src, int outW, int outH,
                                                int flip) {
    if (outW < 1 || outH < 1 || (outW == src.w && outH == src.h && flip == SDL_FLIP_NONE)) return nullptr;
    ScaledKey key{texture, src.x, src.y, src.w, src.h, outW, outH, flip};
    if (const ScaledTexture* kept = FindKept(key)) return kept;
    Uint32 format = 0;
    int tw = 0;
    int th = 0;
    if (!Streaming32(texture, format, tw, th) || src.x < 0 || src.y < 0 || src.x + src.w > tw ||
        src.y + src.h > th)
        return nullptr;
    bool opaque = false;
    SDL_Texture* out = NewFilled(_sdl, texture, format, outW, outH, [&](const Locked& in, const Locked& to) {
        if (!StretchLinear(in, tw, th, src, to, outW, outH, format)) return false;
        auto* pixels = static_cast<Uint8*>(to.pixels);
        if (flip & SDL_FLIP_HORIZONTAL)
            for (int y = 0; y < outH; ++y) {
                Uint32* row = reinterpret_cast<Uint32*>(pixels + static_cast<ptrdiff_t>(y) * to.pitch);
                std::reverse(row, row + outW);
            }
        if (flip & SDL_FLIP_VERTICAL)
            for (int y = 0; y < outH / 2; ++y)
                std::swap_ranges(
                    pixels + static_cast<ptrdiff_t>(y) * to.pitch,
                    pixels + static_cast<ptrdiff_t>(y) * to.pitch + static_cast<ptrdiff_t>(outW) * 4,
                    pixels + static_cast<ptrdiff_t>(outH - 1 - y) * to.pitch);
        const uint32_t alpha = AlphaMask(format);
        opaque = alpha != 0;
        for (int y = 0; y < outH && opaque; ++y) {
            const Uint8* row = pixels + static_cast<ptrdiff_t>(y) * to.pitch;
            for (int x = 0; x < outW && opaque; ++x) {
                uint32_t v = 0;
                std::memcpy(&v, row + static_cast<ptrdiff_t>(x) * 4, 4);
                opaque = (v & alpha) == alpha;
            }
        }
        return true;
    });
    if (!out) return nullptr;
    return &Keep(key, out, outW, outH, opaque);
}

const Renderer::ScaledTexture* Renderer::FindKept(const ScaledKey& key) {
    auto it = _scaled.find(key);
    if (it == _scaled.end()) return nullptr;
    it->second.lastUsed = _renders;
    return &it->second;
}

const Renderer::ScaledTexture& Renderer::Keep(const ScaledKey& key, SDL_Texture* texture, int w, int h,
                                              bool opaque) {
    ScaledTexture& kept = _scaled[key];
    kept.texture = texture;
    kept.lastUsed = _renders;
    kept.made = _renders;
    kept.bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    kept.opaque = opaque;
    kept.boxW = w;
    kept.boxH = h;
    kept.key = &_scaled.find(key)->first;
    _scaledBytes += kept.bytes;
    return kept;
}

const Renderer::ScaledTexture* Renderer::Turned(SDL_Texture* texture, const SDL_Rect& src, int outW, int outH,
                                                double angle, int flip) {
    if (outW < 1 || outH < 1) return nullptr;
    const Turn t = TurnOf(outW, outH, angle);
    const ScaledKey key{texture, src.x, src.y, src.w, src.h, outW, outH, flip, 1, t.steps};
    if (const ScaledTexture* kept = FindKept(key)) return kept;
    // Stretched (and mirrored) by the stretch of unturned copies first, then turned by bilinear
    // sampling into a box that holds the turned rectangle.
    SDL_Texture* flat = texture;
    SDL_Rect rect = src;
    if (const ScaledTexture* s = Scaled(texture, src, outW, outH, flip)) {
        flat = s->texture;
        rect = {0, 0, outW, outH};
    } else if (outW != src.w || outH != src.h || flip != SDL_FLIP_NONE) {
        return nullptr;
    }
    Uint32 format = 0;
    int tw = 0;
    int th = 0;
    const uint32_t alphaMask = Streaming32(flat, format, tw, th) ? AlphaMask(format) : 0;
    if (!alphaMask) return nullptr;
    SDL_Texture* out = NewFilled(_sdl, flat, format, t.boxW, t.boxH, [&](const Locked& in, const Locked& to) {
        TurnPixels(in, rect, alphaMask, t, outW, outH, to);
        return true;
    });
    if (!out) return nullptr;
    return &Keep(key, out, t.boxW, t.boxH, false);
}

bool Renderer::Round(SDL_Texture* texture, const SDL_Rect& src) {
    const RectKey key{texture, src.x, src.y, src.w, src.h};
    if (auto it = _round.find(key); it != _round.end()) return it->second;
    bool round = false;
    Uint32 format = 0;
    int access = 0;
    int tw = 0;
    int th = 0;
    void* pixels = nullptr;
    int pitch = 0;
    if (src.w == src.h && src.w >= 4 && SDL_QueryTexture(texture, &format, &access, &tw, &th) == 0 &&
        access == SDL_TEXTUREACCESS_STREAMING && SDL_BYTESPERPIXEL(format) == 4 && src.x >= 0 && src.y >= 0 &&
        src.x + src.w <= tw && src.y + src.h <= th &&
        SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        PixelView view{
            static_cast<const uint8_t*>(pixels), pitch, src.x, src.y, src.w, src.h, AlphaMask(format)};
        // Round when every pixel, weighed by its alpha, matches the picture turned about its centre by
        // a few angles that no square, star or spark survives, within what the filtering blurs.
        constexpr int k_Tolerance = 40;
        round = view.alphaMask != 0;
        const float half = 0.5f * static_cast<float>(src.w);
        for (float degrees : {45.0f, 30.0f, 17.0f}) {
            const float c = std::cos(degrees * k_DegToRad);
            const float s = std::sin(degrees * k_DegToRad);
            for (int y = 0; y < src.h && round; ++y)
                for (int x = 0; x < src.w && round; ++x) {
                    const float dx = static_cast<float>(x) + 0.5f - half;
                    const float dy = static_cast<float>(y) + 0.5f - half;
                    const uint32_t a = view.At(x, y);
                    const uint32_t b = view.Sample(c * dx + s * dy + half, -s * dx + c * dy + half);
                    const int shift = std::countr_zero(view.alphaMask);
                    const int aa = static_cast<int>((a >> shift) & 0xff);
                    const int ba = static_cast<int>((b >> shift) & 0xff);
                    for (int k = 0; k < 32 && round; k += 8) {
                        const int pa = static_cast<int>((a >> k) & 0xff) * (k == shift ? 255 : aa);
                        const int pb = static_cast<int>((b >> k) & 0xff) * (k == shift ? 255 : ba);
                        round = std::abs(pa - pb) <= k_Tolerance * 255;
                    }
                }
        }
        SDL_UnlockTexture(texture);
    }
    _round[key] = round;
    return round;
}

void Renderer::Forget(SDL_Texture* texture) {
    auto it = _scaled.lower_bound(
        ScaledKey{texture, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN});
    while (it != _scaled.end() && it->first.texture == texture) {
        SDL_DestroyTexture(it->second.texture);
        _scaledBytes -= it->second.bytes;
        it = _scaled.erase(it);
    }
    for (auto r = _round.lower_bound(RectKey{texture, INT_MIN, INT_MIN, INT_MIN, INT_MIN});
         r != _round.end() && std::get<0>(r->first) == texture;)
        r = _round.erase(r);
    SDL_DestroyTexture(texture);
}

void Renderer::TrimScaled() {
    // Up to a few screens of stretched copies are kept; past that, those unused longest go, never one
    // of this render's.
    int ow = 0;
    int oh = 0;
    SDL_GetRendererOutputSize(_sdl, &ow, &oh);
    const size_t budget =
        std::max<size_t>(16u << 20, static_cast<size_t>(ow) * static_cast<size_t>(oh) * 4 * 6);
    if (_scaledBytes <= budget) return;
    std::vector<std::map<ScaledKey, ScaledTexture>::iterator> old;
    for (auto it = _scaled.begin(); it != _scaled.end(); ++it)
        if (it->second.lastUsed < _renders) old.push_back(it);
    std::sort(old.begin(), old.end(),
              [](const auto& a, const auto& b) { return a->second.lastUsed < b->second.lastUsed; });
    for (auto& it : old) {
        if (_scaledBytes <= budget) break;
        SDL_DestroyTexture(it->second.texture);
        _scaledBytes -= it->second.bytes;
        _scaled.erase(it);
    }
}

Renderer::DeviceTexture* Renderer::Device(const std::shared_ptr<const Texture>& texture) {
    auto it = _textures.find(texture->Id());
    if (it != _textures.end()) return &it->second;
    DeviceTexture d;
    d.source = texture;
    // Pixels that cannot be decoded were reported by the texture; the sprite draws nothing.
    if (SDL_Surface* pixels = texture->Surface()) d.normal = Upload(pixels);
    if (_releasePixels) texture->ReleasePixels();
    return &(_textures[texture->Id()] = d);
}

SDL_Texture* Renderer::WhiteShape(DeviceTexture& d, const Texture& texture) {
    if (d.white) return d.white;
    SDL_Surface* src = texture.Surface();
    if (!src) return nullptr;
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
    d.white = Upload(s);
    SDL_FreeSurface(s);
    if (_releasePixels) texture.ReleasePixels();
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
    TTF_Font* font = _fonts ? _fonts->At(pixelSize) : nullptr;
    if (font && Fonts::LabelFits(font, text)) {
        TTF_SetFontWrappedAlign(font, align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                      : align == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                                   : TTF_WRAPPED_ALIGN_RIGHT);
        // Rendered in white; the label's colour tints it when drawn, so one texture serves every colour.
        if (SDL_Surface* s =
                TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255}, 0)) {
            t.texture = Upload(s);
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
        if (it->second.lastUsed + k_TextKeepRenders < _renders) {
            if (it->second.texture) Forget(it->second.texture);
            it = _texts.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second.source.expired()) {
            if (it->second.normal) Forget(it->second.normal);
            if (it->second.white) Forget(it->second.white);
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
    // Only the letterboxed view is read, at the target's own resolution, straight into the rows the
    // PNG is made from (kept for the next picture); they are as large as the whole output so SDL's
    // rounding of the view's size can never overrun them.
    SDL_Rect view;
    SDL_RenderGetViewport(_sdl, &view);
    float sx = 1;
    float sy = 1;
    SDL_RenderGetScale(_sdl, &sx, &sy);
    int w = std::clamp(static_cast<int>(std::floor(static_cast<float>(view.w) * sx)), 1, ow);
    int h = std::clamp(static_cast<int>(std::floor(static_cast<float>(view.h) * sy)), 1, oh);
    if (!_shotRows) _shotRows = std::make_unique<PngRows>();
    if (!_shotRows->Resize(ow, oh)) {
        error = file.string() + ": out of memory for the picture";
        return false;
    }
    bool ok = SDL_RenderReadPixels(_sdl, nullptr, SDL_PIXELFORMAT_RGBA32, _shotRows->Pixels(),
                                   _shotRows->Pitch()) == 0;
    if (!ok) error = file.string() + ": the frame cannot be read back (" + SDL_GetError() + ")";
    std::string png;
    if (std::string why; ok && !_shotRows->Encode(w, h, png, why)) {
        ok = false;
        error = file.string() + ": cannot be written (" + why + ")";
    }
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
