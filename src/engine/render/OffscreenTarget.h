// A software renderer drawing into a picture in memory: screenshots and tests, with no display.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Rgba8&) const = default;
};

// Needs neither a display nor SDL_Init.
class OffscreenTarget {
public:
    // A width × height RGBA picture with a software renderer on it; null with `error` on failure.
    static std::unique_ptr<OffscreenTarget> Create(int width, int height, std::string& error);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    SDL_Renderer* Sdl() const { return _renderer; }
    int Width() const;
    int Height() const;
    // The pixel at (x, y) once every queued draw has run; transparent black outside the picture.
    Rgba8 PixelAt(int x, int y) const;

private:
    OffscreenTarget(SDL_Surface* surface, SDL_Renderer* renderer) : _surface(surface), _renderer(renderer) {}
    SDL_Surface* _surface;
    SDL_Renderer* _renderer;
};

}  // namespace engine
