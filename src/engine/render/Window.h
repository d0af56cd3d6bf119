// The game's window: a resizable portrait window that letterboxes the logical view, sharp on dense screens.
#pragma once

#include <memory>
#include <string>

struct SDL_Renderer;
struct SDL_Window;

namespace engine {

class Input;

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
    // Takes every waiting window event; pointer presses, moves and releases (mouse or touch) go to
    // `input` (may be null), to be handled in the next frame. False once the user has closed the window.
    bool PollEvents(Input* input);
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
