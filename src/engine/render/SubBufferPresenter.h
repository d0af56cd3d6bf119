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
// frame. This presenter swaps only when the window's size changes: the back buffer keeps the picture,
// the renderer draws only the changed places into it, and only those are copied to the window
// (GLX_MESA_copy_sub_buffer). Only a GL on the processor gains; a GPU's driver keeps its swaps.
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
    // The whole back buffer was drawn: it holds the picture again, and the next Present sends it all.
    void NoteWhole() {
        _whole = true;
        _lost = false;
    }
    // The next Present sends everything (the window was uncovered).
    void SendWhole() { _whole = true; }
    // True after a swap left the back buffer undefined, until NoteWhole: the picture must be put in whole.
    bool Lost() const { return _lost; }
    // Runs SDL's queued drawing and copies the noted places of the back buffer to the window. When
    // the window's size changed, or the display refused a copy (a size that changed again in between),
    // it swaps instead, so that GL takes the new size, and the back buffer is Lost.
    void Present();
    // False once the display refused copies again and again although GL had swapped in between (a
    // GL that never takes the window's new size): the window must be presented by swaps from then on.
    bool Active() const { return _refusals < k_RefusalsToGiveUp; }
    // Presents since creation that sent only some places, those that sent all, and swaps.
    long PartialPresents() const { return _partialPresents; }
    long WholePresents() const { return _wholePresents; }
    long Swaps() const { return _swaps; }

private:
    struct Calls;
    SubBufferPresenter(SDL_Window* window, SDL_Renderer* renderer, void* context, const Calls& calls);
    void Swap();

    SDL_Window* _window;
    SDL_Renderer* _renderer;
    void* _context;  // the renderer's SDL_GLContext
    std::unique_ptr<Calls> _calls;
    std::vector<SDL_Rect> _places;
    int _width = 0;  // the output's size at the last present
    int _height = 0;
    static constexpr int k_RefusalsToGiveUp = 3;
    bool _whole = true;
    bool _lost = false;
    int _refusals = 0;  // copies refused in a row
    long _partialPresents = 0;
    long _wholePresents = 0;
    long _swaps = 0;
};

}  // namespace engine
