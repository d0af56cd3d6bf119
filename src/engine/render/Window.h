// The game's window: a resizable portrait window that letterboxes the logical view, sharp on dense screens.
#pragma once

#include <memory>
#include <string>

struct SDL_Renderer;
struct SDL_Window;
union SDL_Event;

namespace engine {

class Window {
public:
    // Starts SDL's video and opens the window at `width` × `height` logical pixels (see Screen) with
    // a renderer at the drawable's full resolution. Null with `error` when there is no display.
    static std::unique_ptr<Window> Open(const std::string& title, int width, int height, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* Handle() const { return _window; }
    SDL_Renderer* Sdl() const { return _renderer; }
    // Notes what one of SDL's events means for the window (a redraw); false for a request to close it.
    // The event pump (engine/input/EventPump.h) hands every event here.
    bool HandleEvent(const SDL_Event& event);
    // True when the window was uncovered or resized since the last Present, so it must be drawn again.
    bool NeedsRedraw() const { return _needsRedraw; }
    // Shows what has been drawn.
    void Present();

private:
    Window(SDL_Window* window, SDL_Renderer* renderer) : _window(window), _renderer(renderer) {}
    SDL_Window* _window;
    SDL_Renderer* _renderer;
    bool _needsRedraw = true;
};

}  // namespace engine
