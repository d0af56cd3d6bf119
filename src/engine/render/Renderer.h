// Draws the scenes through an SDL renderer: the world's sprites through the main camera, then the interface.
#pragma once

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

#include <SDL_rect.h>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Engine;
class Fonts;

// One code path for every target: a window's renderer, an off-screen software renderer, or none at
// all (then no Renderer is made and nothing is drawn). The target is set to the logical screen size
// (see Screen) and letterboxed into its real size. The world is cleared to the main camera's
// background (black with no camera).
class Renderer : public Tracked {
public:
    // Draws `engine`'s scenes into `target`, which must outlive this renderer, from the draw phase of
    // each frame (see SetDrawEveryFrame). `engine` must outlive it too.
    Renderer(Engine& engine, SDL_Renderer* target);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // True (for a window): every frame's draw phase renders. False (the default, for off-screen
    // targets): only a frame with a capture waiting renders, so a headless run pays for drawing only
    // in the frames it photographs.
    void SetDrawEveryFrame(bool every) { _everyFrame = every; }
    // Builds the draw list from the scenes as they are and draws it into the target. Runs from the
    // draw phase; may also be called between frames. Never inside a frame hook.
    void Render();
    // True (the default for a window's renderer on a device that blends premultiplied colour, such as
    // OpenGL; tests may turn it on for the software renderer): runs of commands that stay the same from frame
    // to frame (the sea, tiles, props, the interface at rest) are kept as pictures and laid over what moves
    // between them, and a draw phase whose list is unchanged draws nothing. The picture is the same either
    // way, to within a unit of rounding where layers are translucent.
    void SetCacheLayers(bool on);
    // Layer pictures made and laid since the renderer was made (a layer made counts as laid too).
    long LayersBuilt() const { return _layersBuilt; }
    long LayersLaid() const { return _layersLaid; }
    // Commands drawn one by one in the last Render (the rest came from layers).
    int DirectCommands() const { return _direct; }
    // Writes a PNG of the frame that the next draw phase renders (several files may wait).
    void CaptureNextFrame(std::filesystem::path file) { _captures.push_back(std::move(file)); }
    bool HasCaptureWaiting() const { return !_captures.empty(); }
    // Writes the view as the target shows it now (without letterbox bars, at the target's resolution)
    // as a PNG, replacing `file` only once the picture is complete.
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
    struct TextTexture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        long lastUsed = 0;
    };

    // A run of commands drawn once into a picture of the whole target over transparent black (so
    // its colours are premultiplied) and laid over the frame from then on while the run recurs.
    struct Layer {
        std::vector<DrawCommand> commands;
        SDL_Texture* picture = nullptr;  // laid in one pass, where the device blends premultiplied colour
        SDL_Texture* keep = nullptr;     // otherwise 1 − alpha, multiplied into the frame (may be null) ...
        SDL_Texture* light = nullptr;    // ... then the colour: premultiplied and added, or straight, blended
        SDL_Rect box{0, 0, 0, 0};        // the part with ink, in target pixels
        bool empty = false;              // nothing of it shows
    };

    void DrawPhase();
    void Collect();
    void Paint();
    // Fills `seq` with the commands in the order they are drawn: as collected, but for changed
    // commands that can be drawn last without changing the picture. Also fills _unchanged.
    void FloatMovingCommands(const std::vector<uint64_t>& hashes, std::vector<const DrawCommand*>& seq);
    bool BlendsPremultiplied() const;
    bool BuildLayer(Layer& layer);
    void LayLayer(const Layer& layer);
    void DropLayers();
    static void FreeLayer(Layer& layer);
    void Draw(const DrawCommand& c);
    void DrawText(const DrawCommand& c);
    DeviceTexture* Device(const std::shared_ptr<const Texture>& texture);
    SDL_Texture* WhiteShape(DeviceTexture& d, const Texture& texture);
    const TextTexture* Text(const std::string& text, int pixelSize, int align);
    void DropUnused();

    Engine& _engine;
    SDL_Renderer* _sdl;
    bool _everyFrame = false;
    bool _rendered = false;
    long _renders = 0;
    std::vector<std::filesystem::path> _captures;
    std::vector<std::string> _errors;
    std::vector<DrawCommand> _commands;
    bool _cacheLayers = false;
    Rgba _background;
    bool _painted = false;  // _commands are on the target as they are
    std::vector<DrawCommand> _lastPainted;
    std::vector<std::pair<uint64_t, int>> _lastHashes;  // sorted: each command of the last painted list, and
                                                        // for how many renders before it was the same
    std::vector<char> _unchanged;  // per command of _commands: settled, may go into a layer
    std::vector<Layer> _layers;    // in draw order
    int _layerW = 0, _layerH = 0;  // the target size they were made for
    long _layersBuilt = 0;
    long _layersLaid = 0;
    int _direct = 0;
    std::map<uint64_t, DeviceTexture> _textures;
    SDL_Texture* _plain = nullptr;  // 1 × 1 white, for untextured quads
    std::map<TextKey, TextTexture> _texts;
    std::shared_ptr<Fonts> _fonts;  // the engine's cached font asset
    bool _fontMissing = false;
};

}  // namespace engine
