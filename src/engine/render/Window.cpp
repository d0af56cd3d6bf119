// Window creation, events and presenting.
#include "engine/render/Window.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace engine {

namespace {
// With no display server to reach, SDL falls back to a driver that shows nothing, and the game would
// run unseen for ever; only a user who names such a driver gets it.
bool RefuseInvisibleDriver(std::string& error) {
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if (name != "offscreen" && name != "dummy") return true;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return true;
    const char* display = std::getenv("DISPLAY");
    error = "no display server answers at DISPLAY=" + std::string(display ? display : "") +
            " (SDL offers only its invisible \"" + name + "\" video driver; set SDL_VIDEODRIVER=" + name +
            " to run unseen anyway)";
    return false;
}
}  // namespace

std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a window (") + SDL_GetError() + ")";
        return nullptr;
    }
    if (!RefuseInvisibleDriver(error)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = nullptr;
    if (window) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        // A display without acceleration still gets a picture.
        if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!window || !renderer) {
        error = std::string("cannot open a window (") + SDL_GetError() + ")";
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // Pointer events arrive in logical pixels from here on: SDL maps them through the letterbox.
    SDL_RenderSetLogicalSize(renderer, width, height);
    return std::unique_ptr<Window>(new Window(window, renderer));
}

Window::~Window() {
    SDL_DestroyRenderer(_renderer);
    SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool Window::HandleEvent(const SDL_Event& ev) {
    if (ev.type == SDL_WINDOWEVENT &&
        (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
        _needsRedraw = true;
    return ev.type != SDL_QUIT;
}

void Window::Present() {
    SDL_RenderPresent(_renderer);
    _needsRedraw = false;
}

}  // namespace engine
