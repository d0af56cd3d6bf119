// The off-screen software target.
#include "engine/render/OffscreenTarget.h"

#include <SDL.h>

namespace engine {

// Pairs an SDL surface with a software renderer drawing into it, and reads single pixels back.
// Create builds the object only once both exist, so the other methods use them without null
// checks.
std::unique_ptr<OffscreenTarget> OffscreenTarget::Create(int width, int height, std::string& error) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        error = std::string("cannot make a ") + std::to_string(width) + " x " + std::to_string(height) +
                " picture to draw into (" + SDL_GetError() + ")";
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        error = std::string("cannot start the software renderer (") + SDL_GetError() + ")";
        // No object owns the surface yet, so it is freed here.
        SDL_FreeSurface(s);
        return nullptr;
    }
    return std::unique_ptr<OffscreenTarget>(new OffscreenTarget(s, r));
}

OffscreenTarget::~OffscreenTarget() {
    // The renderer draws into the surface, so it goes first.
    SDL_DestroyRenderer(_renderer);
    SDL_FreeSurface(_surface);
}

int OffscreenTarget::Width() const {
    return _surface->w;
}
int OffscreenTarget::Height() const {
    return _surface->h;
}

Rgba8 OffscreenTarget::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= _surface->w || y >= _surface->h) return {};
    // SDL may queue draws; unflushed ones would be missing from the pixels.
    SDL_RenderFlush(_renderer);
    // Rows are pitch bytes apart, which may exceed 4 × width.
    const Uint8* p =
        static_cast<const Uint8*>(_surface->pixels) + static_cast<ptrdiff_t>(y) * _surface->pitch + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace engine
