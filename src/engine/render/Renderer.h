// Draws the scenes through an SDL renderer: the world's sprites through the main camera, then its passes.
#pragma once

#include <SDL_rect.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/Ref.h"
#include "engine/render/DrawCommand.h"
#include "engine/render/DrawPass.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Engine;
class Fonts;
class PngRows;

// A rectangle of logical screen pixels (x0, y0 the top-left corner, x1, y1 the bottom-right).
struct ScreenBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Overlaps(const ScreenBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    float Area() const { return (x1 - x0) * (y1 - y0); }
};

// One code path for every target: a window's renderer, an off-screen software renderer, or none at
// all (then no Renderer is made and nothing is drawn). The target is set to the logical screen size
// (see Screen) and letterboxed into its real size. The world is cleared to the main camera's
// background (black with no camera).
class Renderer : public Tracked {
public:
    // Draws `engine`'s scenes into `target`, which must outlive this renderer, from the draw phase of
    // each frame (see SetDrawEveryFrame): the world, then `passes` in order (the game's interface is
    // InterfaceDrawPass, engine/ui/InterfacePass.h). `engine` must outlive it too.
    Renderer(Engine& engine, SDL_Renderer* target, std::vector<DrawPass> passes);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // True (for a window): every frame's draw phase renders. False (the default, for off-screen
    // targets): only a frame with a capture waiting renders, so a headless run pays for drawing only
    // in the frames it photographs.
    void SetDrawEveryFrame(bool every) { _everyFrame = every; }
    // True: a texture's decoded pixels are let go once copied into this renderer's texture (a
    // flash effect's white shape decodes them again). For runs that draw now and then, where memory
    // matters more than the decode; a window keeps them, so no flash waits for a decode.
    void SetReleaseUploadedPixels(bool on) { _releasePixels = on; }
    // Builds the draw list from the scenes as they are and draws it into the target. Runs from the
    // draw phase; may also be called between frames. Never inside a frame hook. Draws nothing while
    // the engine holds the picture (Engine::HoldPicture).
    void Render();
    // True (the default for a window's renderer): the picture is kept in a texture of the target's
    // size, and each frame draws again only the places where a command appeared, went, changed or
    // changed places with another (every command touching such a place, in order, clipped to it);
    // the texture is then copied to the target (a window presented without swaps, see
    // SubBufferPresenter, keeps the picture in its back buffer and is drawn there straight). A draw
    // phase whose list is unchanged draws nothing. The picture is the same as a whole redraw, pixel
    // for pixel.
    void SetPartialRedraw(bool on);
    // Renders that drew the whole picture, and those that drew only what changed (a render that
    // found nothing changed counts as neither).
    long FullRedraws() const { return _fullRedraws; }
    long PartialRedraws() const { return _partialRedraws; }
    // Commands drawn by the last render (one drawn in two clipped places counts twice).
    int CommandsDrawn() const { return _drawn; }
    // True (the default): on the software renderer, the parts of a picture that a later one covers
    // with whole-alpha pixels are left out (the picture is the same, pixel for pixel). False draws
    // every picture whole, to compare against.
    void SetCoveredSkipped(bool on) { _skipCovered = on; }
    // Target pixels the last render left out because later pictures covered them.
    long PixelsSkipped() const { return _skipped; }
    // Writes a PNG of the frame that the next draw phase renders (several files may wait).
    void CaptureNextFrame(std::filesystem::path file) { _captures.push_back(std::move(file)); }
    bool HasCaptureWaiting() const { return !_captures.empty(); }
    // Writes the view as the target shows it now (without letterbox bars, at the target's resolution)
    // as a PNG, replacing `file` only once the picture is complete (WriteOutputFile: "-", pipes,
    // devices and links are written into, not replaced).
    bool SavePng(const std::filesystem::path& file, std::string& error);
    // Messages of captures that failed since the last call ("FILE: reason").
    std::vector<std::string> TakeErrors();
    // True when something was rendered since the last call: the window presents then.
    bool TakeRendered();

    // The commands the last Render drew, in order.
    const std::vector<DrawCommand>& LastCommands() const { return _commands; }
    long RenderCount() const { return _renders; }
    SDL_Renderer* Target() const { return _sdl; }

private:
    struct DeviceTexture {
        std::weak_ptr<const Texture> source;
        SDL_Texture* normal = nullptr;
        SDL_Texture* white = nullptr;  // the sprite's shape in plain white, for the flash effects
    };
    struct TextKey {
        std::string text;
        int pixelSize;
        int align;
        bool operator<(const TextKey& o) const {
            return std::tie(pixelSize, align, text) < std::tie(o.pixelSize, o.align, o.text);
        }
    };
    // A texture's rectangle stretched to the target pixels it covers, for the software renderer, and
    // turned by `turn` steps of its size's angle step when `turned` (see Turned).
    struct ScaledKey {
        SDL_Texture* texture;
        int x, y, w, h, outW, outH, flip;
        int turned = 0, turn = 0;
        uint32_t tint = 0;  // a copy with the colour and alpha ARGB `tint` multiplied in; 0: none
        bool operator<(const ScaledKey& o) const {
            return std::tie(texture, x, y, w, h, outW, outH, flip, turned, turn, tint) <
                   std::tie(o.texture, o.x, o.y, o.w, o.h, o.outW, o.outH, o.flip, o.turned, o.turn, o.tint);
        }
    };
    struct ScaledTexture {
        SDL_Texture* texture = nullptr;
        long lastUsed = 0;
        long made = 0;  // the render that made it
        size_t bytes = 0;
        bool opaque = false;  // every pixel's alpha is whole: blending it is copying it
        int boxW = 0, boxH = 0;
        const ScaledKey* key = nullptr;  // its own key in the map
        // The largest rectangle of whole-alpha pixels (empty when there is none), once asked for.
        bool solidKnown = false;
        SDL_Rect solid{0, 0, 0, 0};
    };
    // Where a quad lands: turned or not (a round picture counts as unturned), and unturned, the
    // target pixels it is snapped to and its flip (SDL_RendererFlip).
    struct Placement {
        bool turned = false;
        bool mirrored = false;
        double angle = 0;
        Vec2 centre;
        float w = 0, h = 0;
        float sx = 1, sy = 1;
        SDL_Rect snapped{0, 0, 0, 0};
        int flip = 0;
    };
    // A command's whole-alpha rectangle in target pixels, which nothing drawn before it shows through.
    struct Cover {
        size_t command;
        SDL_Rect rect;
    };
    // A texture's rectangle, for the question whether it looks the same turned.
    using RectKey = std::tuple<SDL_Texture*, int, int, int, int>;
    struct TextTexture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        long lastUsed = 0;
    };

    void DrawPhase();
    void Collect();
    // `wholeTarget`: the kept picture goes onto the whole target, not only where it changed.
    void Paint(bool wholeTarget);
    // True when the list, the background and the target's size are those of the last render.
    bool Unchanged() const;
    void PaintIntoFrame(bool wholeTarget);
    void Draw(const DrawCommand& c);
    void DrawText(const DrawCommand& c);
    Placement Place(SDL_Texture* texture, const SDL_Rect& src, Vec2 o, Vec2 ex, Vec2 ey);
    // Finds the covers of the commands `drawn` says are drawn (all with null), for SkipCovered.
    void FindCovers(const std::vector<char>* drawn);
    // The target rectangle command `c` fills with whole-alpha pixels, as Draw would draw it; false
    // when it has none worth using (turned, translucent, fleeting, or small).
    bool CoverOf(const DrawCommand& c, SDL_Rect& out);
    // Copies `src` of `texture` 1:1 to `dst` (the same size), leaving out what the covers of later
    // commands than `_current` hide.
    void CopyUncovered(SDL_Texture* texture, const SDL_Rect& src, const SDL_Rect& dst);
    // The text's picture at the target's scale, and in `drawn` where it goes in the command's own
    // units; null when the text has no picture.
    const TextTexture* PlaceText(const DrawCommand& c, LocalRect& drawn);
    // Draws `texture`'s `src` onto the screen parallelogram with corner `o` and edges `ex` (along the
    // texture's rows) and `ey` (down its columns), as the nearest rotated, possibly mirrored, rectangle;
    // `mode` is an SDL_BlendMode.
    void DrawQuad(SDL_Texture* texture, const SDL_Rect& src, Vec2 o, Vec2 ex, Vec2 ey, float red, float green,
                  float blue, float alpha, int mode);
    // `src` of `texture` stretched (and flipped) to outW × outH target pixels, drawn 1:1 on the
    // software renderer; null where SDL's own copy is right (no stretch) or the pixels cannot be read.
    const ScaledTexture* Scaled(SDL_Texture* texture, const SDL_Rect& src, int outW, int outH, int flip);
    // The copy kept under `key`, marked as used by this render; null when there is none.
    const ScaledTexture* FindKept(const ScaledKey& key);
    // Keeps `texture`, w × h, under `key` among the stretched copies.
    const ScaledTexture& Keep(const ScaledKey& key, SDL_Texture* texture, int w, int h, bool opaque);
    // `src` of `texture` stretched to `outW` × `outH` target pixels (flipped by `flip` first) and turned
    // by `angle` degrees clockwise, rounded to a step that moves its corners by half a pixel at most,
    // in a box of the kept copy's boxW × boxH centred on the turned rectangle's centre; null when the
    // pixels cannot be read. For the software renderer, which otherwise turns a fresh copy every draw.
    const ScaledTexture* Turned(SDL_Texture* texture, const SDL_Rect& src, int outW, int outH, double angle,
                                int flip);
    // True when `src` of `texture` looks the same turned by any angle (a soft dot, a ring, a puff), so
    // it can be drawn unturned; asked once for each rectangle.
    bool Round(SDL_Texture* texture, const SDL_Rect& src);
    // `kept` with the ARGB `tint` multiplied into its pixels; null when it cannot be made.
    const ScaledTexture* Tinted(const ScaledTexture& kept, uint32_t tint);
    // Copies `kept` 1:1 at `dst` in target pixels with the quad's colour, alpha and blend mode.
    void CopyKept(const ScaledTexture& kept, const SDL_Rect& dst, uint8_t red, uint8_t green, uint8_t blue,
                  uint8_t alpha, int mode);
    // `src` of `texture` stretched to dst's size into the scratch texture and copied from there, for
    // a picture whose size changes every frame; false when the pixels cannot be read.
    bool CopyStretched(SDL_Texture* texture, const SDL_Rect& src, const SDL_Rect& dst, uint8_t red,
                       uint8_t green, uint8_t blue, uint8_t alpha, int mode);
    // `src` of `texture` stretched to outW × outH target pixels and turned by `angle` degrees (as
    // Turned does) in the scratches, copied around `centre` (target pixels); false when the pixels
    // cannot be read.
    bool CopyTurned(SDL_Texture* texture, const SDL_Rect& src, int outW, int outH, double angle, Vec2 centre,
                    uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, int mode);
    // Scratch texture `slot` (0 or 1), at least w × h, in ARGB; null when it cannot be made.
    SDL_Texture* Scratch(int slot, int w, int h);
    SDL_Texture* Upload(SDL_Surface* s);
    // Destroys `texture` and its stretched copies.
    void Forget(SDL_Texture* texture);
    void TrimScaled();
    DeviceTexture* Device(const std::shared_ptr<const Texture>& texture);
    SDL_Texture* WhiteShape(DeviceTexture& d, const Texture& texture);
    const TextTexture* Text(const std::string& text, int pixelSize, int align);
    void DropUnused();

    Engine& _engine;
    SDL_Renderer* _sdl;
    bool _everyFrame = false;
    bool _releasePixels = false;
    bool _rendered = false;
    long _renders = 0;
    std::vector<std::filesystem::path> _captures;
    std::vector<std::string> _errors;
    std::vector<DrawCommand> _commands;
    std::vector<DrawPass> _passes;
    Rgba _background;
    bool _partial = false;
    SDL_Texture* _frame = nullptr;       // the picture as last drawn, with partial redraws
    std::unique_ptr<PngRows> _shotRows;  // made at the first picture taken
    int _frameW = 0, _frameH = 0;
    bool _keptInTarget = false;  // the picture is kept in the target itself, with no texture (see Paint)
    // SDL's software renderer draws into memory of its own (the window's surface) that keeps the last
    // picture, so only what changed is copied onto it; a GL back buffer is undefined after a present,
    // unless the window presents without swaps (SubBufferPresenter), which is then told what changed.
    bool _softwareTarget = false;
    const void* _targetSurface = nullptr;               // the window's surface the last copy went to
    std::vector<std::pair<uint64_t, ScreenBox>> _last;  // the last list: each command's hash and box
    Rgba _lastBackground{-1, -1, -1, -1};
    long _fullRedraws = 0;
    long _partialRedraws = 0;
    int _drawn = 0;
    std::map<uint64_t, DeviceTexture> _textures;
    SDL_Texture* _plain = nullptr;  // 1 × 1 white, for untextured quads
    std::map<TextKey, TextTexture> _texts;
    std::map<ScaledKey, ScaledTexture> _scaled;
    size_t _scaledBytes = 0;
    std::map<RectKey, bool> _round;
    bool _transient = false;  // the command being drawn is DrawCommand::Transient
    bool _skipCovered = true;
    long _skipped = 0;
    std::vector<Cover> _covers;     // by command, in order
    size_t _current = 0;            // the command being drawn
    std::vector<SDL_Rect> _pieces;  // scratch of CopyUncovered
    struct Scratchpad {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };
    Scratchpad _scratch[2];         // ARGB streaming textures reused for fleeting pictures
    std::shared_ptr<Fonts> _fonts;  // the engine's cached font asset
    bool _fontMissing = false;
};

}  // namespace engine
