// The game's window: a resizable portrait window that letterboxes the logical view, sharp on dense screens.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

struct SDL_Renderer;
struct SDL_Window;
union SDL_Event;

namespace engine {

class Settings;
class SubBufferPresenter;

// Where the window sits, how big it is and whether it fills the display, as kept in the settings
// between runs. Sizes and positions are the window's own (screen) pixels.
struct WindowPlacement {
    static constexpr const char* k_XKey = "WINDOW_X";
    static constexpr const char* k_YKey = "WINDOW_Y";
    static constexpr const char* k_WidthKey = "WINDOW_WIDTH";
    static constexpr const char* k_HeightKey = "WINDOW_HEIGHT";
    static constexpr const char* k_FullscreenKey = "FULLSCREEN";

    bool HasPosition = false;  // false: centred on the first display
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    bool Fullscreen = false;

    // The placement kept in `settings`; what is missing (or not a size) falls back to a centred window
    // of `width` × `height` in a window.
    static WindowPlacement Load(const Settings& settings, int width, int height);
    // Keeps the placement in `settings`.
    void Save(Settings& settings) const;
};

// How many threads a rasteriser on the processor (Mesa's llvmpipe) should draw with when the largest
// display has `displayPixels`, on a machine of `cores`: none (it draws in the calling thread) for a
// display of up to 1.6 million pixels, else one for each half of a 1080p screen's pixels, at least
// two, at most one a core. Each is woken for every frame, so an idle window pays for them all; too
// few, and a fight filling a big screen falls behind.
int SoftwareGlThreads(long long displayPixels, int cores);

class Window {
public:
    // The window never gets smaller than this (half the default view): the buttons stay usable.
    static constexpr int k_MinWidth = 270;
    static constexpr int k_MinHeight = 480;

    // Starts SDL's video and opens the window at `placement` (moved and shrunk onto a display if it
    // would lie off every display, and at least the minimum size), with a renderer whose logical view
    // is `width` × `height` (see Screen) at the drawable's full resolution, and `icon` (a PNG; empty:
    // none) as its icon. Null with `error` when there is no display. An icon that cannot be read leaves the
    // default one and says why in IconError().
    static std::unique_ptr<Window> Open(const std::string& title, int width, int height,
                                        const WindowPlacement& placement, const std::filesystem::path& icon,
                                        std::string& error);
    // A centred window of `width` × `height` with SDL's default icon.
    static std::unique_ptr<Window> Open(const std::string& title, int width, int height, std::string& error) {
        return Open(title, width, height, WindowPlacement{}, {}, error);
    }
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* Handle() const { return _window; }
    SDL_Renderer* Sdl() const { return _renderer; }
    // Notes what one of SDL's events means for the window (a redraw); false for a request to close it.
    // The event pump (engine/input/EventPump.h) hands every event here.
    bool HandleEvent(const SDL_Event& event);
    // False while the window is minimised or hidden: nothing drawn there would be seen.
    bool Shown() const { return _shown; }
    // True when the window was uncovered or resized since the last Present, or its back buffer was
    // lost, so it must be drawn again.
    bool NeedsRedraw() const;
    // Shows what has been drawn.
    void Present();

    bool IsFullscreen() const;
    // Fills the display (at the desktop's resolution, no mode change) or goes back to the window.
    // On an X display without a window manager, where a fullscreen request goes unanswered, the window
    // is laid over the display without borders instead. False with `error` if the display refused.
    bool SetFullscreen(bool fullscreen, std::string& error);
    // The placement to keep: the last size and position in a window, and whether it is fullscreen now.
    WindowPlacement Placement() const;
    const std::string& IconError() const { return _iconError; }

private:
    Window(SDL_Window* window, SDL_Renderer* renderer);
    void NoteWindowedPlacement();

    SDL_Window* _window;
    SDL_Renderer* _renderer;
    std::unique_ptr<SubBufferPresenter> _presenter;  // null: presented by a swap or SDL's own way
    bool _needsRedraw = true;
    bool _shown = true;
    WindowPlacement _windowed;    // the last placement while not fullscreen
    bool _coversDisplay = false;  // fullscreen done by hand: no window manager to ask
    std::string _iconError;
};

}  // namespace engine
