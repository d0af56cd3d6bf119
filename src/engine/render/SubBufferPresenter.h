// Shows only the changed places of an OpenGL window whose GL runs on the CPU, from a back buffer never
// swapped.
#pragma once

#include <memory>
#include <vector>

#include <SDL_rect.h>

struct SDL_Renderer;
struct SDL_Window;

namespace engine {

// True when `renderer` draws through OpenGL on a rasteriser that runs on the CPU (llvmpipe, softpipe,
// swrast): every pixel it draws or presents costs the processor. Call it while the renderer's GL
// context is current (as it is right after SDL_CreateRenderer).
bool DrawsOnSoftwareGl(SDL_Renderer* renderer);

// A swap leaves the back buffer undefined, so a swapped window must be drawn and sent whole every
// frame. This presenter never swaps: the back buffer keeps the picture, the renderer copies only the
// changed places into it, and only those are copied to the window (GLX_MESA_copy_sub_buffer).
class SubBufferPresenter {
public:
    // Null unless `renderer` (of `window`) is SDL's OpenGL renderer on software GL under X and the GL
    // can copy a part of the back buffer to the window. Hangs itself on the window (see Of) until
    // destroyed; call it while the renderer's context is current.
    static std::unique_ptr<SubBufferPresenter> Make(SDL_Window* window, SDL_Renderer* renderer);
    ~SubBufferPresenter();
    SubBufferPresenter(const SubBufferPresenter&) = delete;
    SubBufferPresenter& operator=(const SubBufferPresenter&) = delete;

    // The presenter of `renderer`'s window, or null when it is swapped as usual.
    static SubBufferPresenter* Of(SDL_Renderer* renderer);

    // Notes a changed place of the back buffer, in the renderer's output pixels from the top-left
    // corner. The next Present sends only the noted places; one with none noted sends everything.
    void NoteChanged(const SDL_Rect& place);
    // The next Present sends the whole back buffer (a whole redraw, an uncovered or resized window).
    void NoteWhole() { _whole = true; }
    // Runs SDL's queued drawing and copies the noted places of the back buffer to the window.
    void Present();
    // Presents since creation that sent only some places, and those that sent all.
    long PartialPresents() const { return _partialPresents; }
    long WholePresents() const { return _wholePresents; }

private:
    using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int w, int h);
    SubBufferPresenter(SDL_Window* window, SDL_Renderer* renderer, void* context, void* display,
                       unsigned long drawable, CopySubBuffer copy)
        : _window(window),
          _renderer(renderer),
          _context(context),
          _display(display),
          _drawable(drawable),
          _copy(copy) {}

    SDL_Window* _window;
    SDL_Renderer* _renderer;
    void* _context;  // the renderer's SDL_GLContext
    void* _display;
    unsigned long _drawable;
    CopySubBuffer _copy;
    std::vector<SDL_Rect> _places;
    bool _whole = true;
    long _partialPresents = 0;
    long _wholePresents = 0;
};

}  // namespace engine
