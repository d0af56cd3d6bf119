// Window creation, placement, events and presenting.
#include "engine/render/Window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_syswm.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>

#include "engine/FileLimits.h"
#include "engine/Settings.h"
#include "engine/render/SubBufferPresenter.h"

namespace engine {

WindowPlacement WindowPlacement::Load(const Settings& settings, int width, int height) {
    WindowPlacement p;
    p.Width = width;
    p.Height = height;
    if (settings.HasKey(k_WidthKey) && settings.HasKey(k_HeightKey) && settings.GetInt(k_WidthKey) > 0 &&
        settings.GetInt(k_HeightKey) > 0) {
        p.Width = settings.GetInt(k_WidthKey);
        p.Height = settings.GetInt(k_HeightKey);
    }
    if (settings.HasKey(k_XKey) && settings.HasKey(k_YKey)) {
        p.HasPosition = true;
        p.X = settings.GetInt(k_XKey);
        p.Y = settings.GetInt(k_YKey);
    }
    p.Fullscreen = settings.GetInt(k_FullscreenKey, 0) == 1;
    return p;
}

void WindowPlacement::Save(Settings& settings) const {
    // Each key is written only when it changed: every write goes to the disk.
    auto keep = [&settings](const char* key, int value) {
        if (!settings.HasKey(key) || settings.GetInt(key) != value) settings.SetInt(key, value);
    };
    if (HasPosition) {
        keep(k_XKey, X);
        keep(k_YKey, Y);
    }
    keep(k_WidthKey, Width);
    keep(k_HeightKey, Height);
    keep(k_FullscreenKey, Fullscreen ? 1 : 0);
}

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

// Moves and shrinks `p` onto the display that holds its centre, or centres it on the first display
// when none does (a display since unplugged, a file edited by hand).
void FitOnDisplays(WindowPlacement& p) {
    int count = SDL_GetNumVideoDisplays();
    if (count < 1) return;
    SDL_Rect bounds{};
    bool found = false;
    if (p.HasPosition) {
        SDL_Point centre{p.X + p.Width / 2, p.Y + p.Height / 2};
        for (int i = 0; i < count && !found; ++i)
            if (SDL_GetDisplayUsableBounds(i, &bounds) == 0 && SDL_PointInRect(&centre, &bounds))
                found = true;
    }
    if (!found && SDL_GetDisplayUsableBounds(0, &bounds) != 0) return;
    p.Width = std::clamp(p.Width, Window::k_MinWidth, std::max(Window::k_MinWidth, bounds.w));
    p.Height = std::clamp(p.Height, Window::k_MinHeight, std::max(Window::k_MinHeight, bounds.h));
    if (!found) {
        p.HasPosition = true;
        p.X = bounds.x + (bounds.w - p.Width) / 2;
        p.Y = bounds.y + (bounds.h - p.Height) / 2;
    }
    p.X = std::clamp(p.X, bounds.x, std::max(bounds.x, bounds.x + bounds.w - p.Width));
    p.Y = std::clamp(p.Y, bounds.y, std::max(bounds.y, bounds.y + bounds.h - p.Height));
}

// Mesa's rasterisers read their thread count when GL starts, from LP_NUM_THREADS, and start one a
// core without it. Nothing else reads it; a count of the user's own is kept.
void ChooseSoftwareGlThreads() {
    if (std::getenv("LP_NUM_THREADS")) return;
    long long largest = 0;
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i)
        if (SDL_Rect b{}; SDL_GetDisplayBounds(i, &b) == 0)
            largest = std::max(largest, static_cast<long long>(b.w) * b.h);
    setenv("LP_NUM_THREADS", std::to_string(SoftwareGlThreads(largest, SDL_GetCPUCount())).c_str(), 0);
}

// SDL's software renderer, made as SDL_RENDER_DRIVER=software would make it (so it paces itself as
// it would there); null if it cannot be made.
SDL_Renderer* CreateSoftwareRenderer(SDL_Window* window) {
    for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && std::string(info.name) == "software")
            return SDL_CreateRenderer(window, i, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
    }
    return nullptr;
}

// Whether an X display runs a window manager that fills the screen on request (one that names itself
// through _NET_SUPPORTING_WM_CHECK, on the root window and on its own). Without one, X leaves a
// fullscreen request unanswered while SDL takes the window for the display's size, so it would draw a
// display-sized picture into a window of the old size. True when this is not X or cannot be told.
bool FullscreenByWindowManager(SDL_Window* window) {
#if !defined(SDL_VIDEO_DRIVER_X11)
    // An SDL built without X (the web's): only X leaves a fullscreen request unanswered.
    (void)window;
    return true;
#else
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    void* xlib = SDL_LoadObject("libX11.so.6");
    if (!xlib) return true;
    using InternAtom = unsigned long (*)(void*, const char*, int);
    using DefaultRoot = unsigned long (*)(void*);
    using GetProperty = int (*)(void*, unsigned long, unsigned long, long, long, int, unsigned long,
                                unsigned long*, int*, unsigned long*, unsigned long*, unsigned char**);
    using Free = int (*)(void*);
    auto intern = reinterpret_cast<InternAtom>(SDL_LoadFunction(xlib, "XInternAtom"));
    auto root = reinterpret_cast<DefaultRoot>(SDL_LoadFunction(xlib, "XDefaultRootWindow"));
    auto get = reinterpret_cast<GetProperty>(SDL_LoadFunction(xlib, "XGetWindowProperty"));
    auto release = reinterpret_cast<Free>(SDL_LoadFunction(xlib, "XFree"));
    bool managed = true;
    if (intern && root && get && release) {
        void* display = info.info.x11.display;
        constexpr unsigned long k_WindowType = 33;  // XA_WINDOW
        const unsigned long check = intern(display, "_NET_SUPPORTING_WM_CHECK", 1);
        // The window a property names, or 0.
        auto named = [&](unsigned long on) {
            unsigned long type = 0, count = 0, after = 0;
            int format = 0;
            unsigned char* data = nullptr;
            unsigned long w = 0;
            if (get(display, on, check, 0, 1, 0, k_WindowType, &type, &format, &count, &after, &data) == 0 &&
                data && type == k_WindowType && format == 32 && count == 1)
                w = *reinterpret_cast<unsigned long*>(data);
            if (data) release(data);
            return w;
        };
        const unsigned long wm = check ? named(root(display)) : 0;
        managed = wm != 0 && named(wm) == wm;
    }
    SDL_UnloadObject(xlib);
    return managed;
#endif
}

// On X with no driver named: asks a child process whether the accelerated renderer would be OpenGL
// on a rasteriser that runs on the processor. Asking in this process would load Mesa's rasteriser
// and its compiler, which stay mapped (tens of MB) after the renderer that needed them is gone. The
// child starts before this process opens its own display connection and asks while it opens its
// window; Answer waits for it.
class GlProbe {
public:
    GlProbe() {
        const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        const char* video = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        if ((named && *named) || (video && *video && std::string(video) != "x11") ||
            !std::getenv("DISPLAY") || SDL_WasInit(SDL_INIT_VIDEO))
            return;
        int fds[2];
        if (pipe(fds) != 0) return;
        _child = fork();
        if (_child == 0) {
            close(fds[0]);
            char answer = 0;
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
                SDL_Window* w = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
                SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
                if (r) answer = DrawsOnSoftwareGl(r) ? 's' : 'g';
            }
            (void)!write(fds[1], &answer, 1);
            _exit(0);
        }
        close(fds[1]);
        if (_child < 0)
            close(fds[0]);
        else
            _fd = fds[0];
    }
    GlProbe(const GlProbe&) = delete;
    GlProbe& operator=(const GlProbe&) = delete;
    ~GlProbe() { (void)Answer(); }
    // 's': software GL, 'g': a GPU's, 0: the child could not tell (the renderer is asked as before).
    char Answer() {
        if (_fd < 0) return _answer;
        pollfd p{_fd, POLLIN, 0};
        // A display that hangs the child costs the start-up a few seconds at most, then the old way.
        if (poll(&p, 1, 5000) != 1 || read(_fd, &_answer, 1) != 1 || (_answer != 's' && _answer != 'g'))
            _answer = 0;
        close(_fd);
        _fd = -1;
        if (_answer == 0) kill(_child, SIGKILL);
        waitpid(_child, nullptr, 0);
        return _answer;
    }

private:
    pid_t _child = -1;
    int _fd = -1;
    char _answer = 0;
};

}  // namespace

int SoftwareGlThreads(long long displayPixels, int cores) {
    constexpr long long k_FullHd = 1920LL * 1080;
    // A fight filling a display this small is drawn within a frame by the game's own thread, and
    // handing each frame to rasteriser threads and waiting for them costs more than it shares.
    constexpr long long k_OwnThreadPixels = 1600LL * 1000;
    if (displayPixels > 0 && displayPixels <= k_OwnThreadPixels) return 0;
    const long long halves = (2 * std::max(0LL, displayPixels) + k_FullHd - 1) / k_FullHd;
    const int most = std::max(1, cores);
    return static_cast<int>(std::clamp<long long>(halves, std::min(2, most), most));
}

std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height,
                                     const WindowPlacement& placement, const std::filesystem::path& icon,
                                     std::string& error) {
    GlProbe probe;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a window (") + SDL_GetError() + ")";
        return nullptr;
    }
    if (!RefuseInvisibleDriver(error)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    ChooseSoftwareGlThreads();
    WindowPlacement p = placement;
    if (p.Width <= 0 || p.Height <= 0) {
        p.Width = width;
        p.Height = height;
    }
    FitOnDisplays(p);
    int x = p.HasPosition ? p.X : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    int y = p.HasPosition ? p.Y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, p.Width, p.Height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = nullptr;
    // SDL would show a software renderer's picture through a texture of a hidden OpenGL renderer: a
    // whole upload and a GL present every frame, most of an idle window's cost under software GL.
    // X11's own shared-memory images show it for a fraction (drivers without images of their own,
    // such as Wayland's, need the texture). A user's environment wins.
    const char* video = SDL_GetCurrentVideoDriver();
    if (video && std::string(video) == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    std::unique_ptr<SubBufferPresenter> presenter;
    if (window) {
        const Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC;
        if (probe.Answer() == 's' && video && std::string(video) == "x11")
            renderer = CreateSoftwareRenderer(window);
        if (!renderer) renderer = SDL_CreateRenderer(window, -1, flags);
        // "Accelerated" OpenGL on a rasteriser that runs on the processor costs several times what
        // SDL's own renderer does with X's images; a driver the user names is kept.
        const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        if (renderer && (!named || !*named) && video && std::string(video) == "x11" &&
            DrawsOnSoftwareGl(renderer)) {
            SDL_DestroyRenderer(renderer);
            renderer = CreateSoftwareRenderer(window);
            if (!renderer) renderer = SDL_CreateRenderer(window, -1, flags);
        }
        // A display without acceleration still gets a picture.
        if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        // Made while the renderer's context is current; null where a swap is the way to present.
        if (renderer) presenter = SubBufferPresenter::Make(window, renderer);
    }
    if (!window || !renderer) {
        error = std::string("cannot open a window (") + SDL_GetError() + ")";
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window, k_MinWidth, k_MinHeight);
    // Pointer events arrive in logical pixels from here on: SDL maps them through the letterbox.
    SDL_RenderSetLogicalSize(renderer, width, height);
    std::unique_ptr<Window> w(new Window(window, renderer));
    w->_presenter = std::move(presenter);
    if (icon.empty()) {
    } else if (std::string big; !FileLimits::Fits(icon, FileLimits::k_Png, big)) {
        w->_iconError = big;
    } else if (SDL_Surface* picture = IMG_Load(icon.string().c_str())) {
        SDL_SetWindowIcon(window, picture);
        SDL_FreeSurface(picture);
    } else {
        w->_iconError = icon.string() + ": cannot be read as the window icon (" + IMG_GetError() + ")";
    }
    w->NoteWindowedPlacement();
    if (p.Fullscreen) {
        std::string ignored;
        // A display that refuses keeps the window: the game is still playable.
        (void)w->SetFullscreen(true, ignored);
    }
    return w;
}

Window::Window(SDL_Window* window, SDL_Renderer* renderer) : _window(window), _renderer(renderer) {}

Window::~Window() {
    _presenter.reset();
    SDL_DestroyRenderer(_renderer);
    SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool Window::HandleEvent(const SDL_Event& ev) {
    if (ev.type == SDL_WINDOWEVENT) {
        switch (ev.window.event) {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                _needsRedraw = true;
                NoteWindowedPlacement();
                break;
            case SDL_WINDOWEVENT_MOVED:
                NoteWindowedPlacement();
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                _shown = false;
                break;
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                _shown = true;
                _needsRedraw = true;
                break;
            default:
                break;
        }
    }
    return ev.type != SDL_QUIT;
}

void Window::Present() {
    if (_presenter) {
        // An uncovered or resized window lost what it showed.
        if (_needsRedraw) _presenter->SendWhole();
        _presenter->Present();
        if (!_presenter->Active()) {
            // Swapped as any GL window from here on, after one whole picture.
            _presenter.reset();
            _needsRedraw = true;
            return;
        }
    } else {
        SDL_RenderPresent(_renderer);
    }
    _needsRedraw = false;
}

bool Window::NeedsRedraw() const {
    return _needsRedraw || (_presenter && _presenter->Lost());
}

bool Window::IsFullscreen() const {
    return _coversDisplay || (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool Window::SetFullscreen(bool fullscreen, std::string& error) {
    if (fullscreen == IsFullscreen()) return true;
    if (fullscreen) NoteWindowedPlacement();
    if (fullscreen ? !FullscreenByWindowManager(_window) : _coversDisplay) {
        // No one to ask: the window itself is laid over its display, without borders, and back.
        if (fullscreen) {
            SDL_Rect bounds{};
            const int display = std::max(0, SDL_GetWindowDisplayIndex(_window));
            if (SDL_GetDisplayBounds(display, &bounds) != 0) {
                error = std::string("cannot switch to fullscreen (") + SDL_GetError() + ")";
                return false;
            }
            _coversDisplay = true;
            SDL_SetWindowBordered(_window, SDL_FALSE);
            SDL_SetWindowPosition(_window, bounds.x, bounds.y);
            SDL_SetWindowSize(_window, bounds.w, bounds.h);
        } else {
            _coversDisplay = false;
            SDL_SetWindowBordered(_window, SDL_TRUE);
            SDL_SetWindowSize(_window, _windowed.Width, _windowed.Height);
            if (_windowed.HasPosition) SDL_SetWindowPosition(_window, _windowed.X, _windowed.Y);
        }
        _needsRedraw = true;
        return true;
    }
    if (SDL_SetWindowFullscreen(_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        error = std::string("cannot switch to ") + (fullscreen ? "fullscreen" : "a window") + " (" +
                SDL_GetError() + ")";
        return false;
    }
#ifndef __EMSCRIPTEN__
    // (A page's canvas takes the size the page gives it.)
    if (!fullscreen) {
        // Some window managers (and none at all) leave the window at the display's size.
        WindowPlacement back = _windowed;
        SDL_SetWindowSize(_window, back.Width, back.Height);
        if (back.HasPosition) SDL_SetWindowPosition(_window, back.X, back.Y);
    }
#endif
    _needsRedraw = true;
    return true;
}

void Window::NoteWindowedPlacement() {
    // Fullscreen and minimised sizes are not the player's window.
    if (_coversDisplay || (SDL_GetWindowFlags(_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED)))
        return;
    _windowed.HasPosition = true;
    SDL_GetWindowPosition(_window, &_windowed.X, &_windowed.Y);
    SDL_GetWindowSize(_window, &_windowed.Width, &_windowed.Height);
}

WindowPlacement Window::Placement() const {
    WindowPlacement p = _windowed;
    p.Fullscreen = IsFullscreen();
    return p;
}

}  // namespace engine
