// Finding software GL, and presenting the changed places of a back buffer that is never swapped.
#include "engine/render/SubBufferPresenter.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace engine {

namespace {

// The window data under which a window's presenter is found.
constexpr const char* k_WindowKey = "engine.SubBufferPresenter";

// GLX's functions, reached through SDL so that the engine links no GL library of its own. Display
// and context pointers stay opaque: nothing here needs Xlib's headers.
using GetCurrentDisplay = void* (*)();
using GetCurrentContext = void* (*)();
using GetCurrentDrawable = unsigned long (*)();
using QueryContext = int (*)(void* display, void* context, int attribute, int* value);
using QueryExtensionsString = const char* (*)(void* display, int screen);
constexpr int k_GlxScreen = 0x800C;  // GLX_SCREEN

template <typename F>
F Proc(const char* name) {
    return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

bool HasWord(const char* list, const char* word) {
    if (!list) return false;
    const size_t n = std::strlen(word);
    for (const char* p = std::strstr(list, word); p; p = std::strstr(p + 1, word))
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

}  // namespace

bool DrawsOnSoftwareGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
    if (std::string(info.name).rfind("opengl", 0) != 0 || !SDL_GL_GetCurrentContext()) return false;
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    auto getString = Proc<GetString>("glGetString");
    const GLubyte* name = getString ? getString(GL_RENDERER) : nullptr;
    if (!name) return false;
    const std::string s = reinterpret_cast<const char*>(name);
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (s.find(cpu) != std::string::npos) return true;
    return false;
}

// What the presenter calls, from GL's and Xlib's libraries as SDL loads them.
struct SubBufferPresenter::Calls {
    using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int w, int h);
    using ErrorHandler = int (*)(void* display, void* event);
    using SetErrorHandler = ErrorHandler (*)(ErrorHandler handler);
    using Sync = int (*)(void* display, int discard);

    void* display = nullptr;
    unsigned long drawable = 0;
    CopySubBuffer copy = nullptr;
    void* xlib = nullptr;  // SDL_LoadObject's handle
    SetErrorHandler setErrorHandler = nullptr;
    Sync sync = nullptr;
};

namespace {

// Set by the error handler while a copy runs: the display refused it.
bool s_refused = false;

int NoteRefusal(void*, void*) {
    s_refused = true;
    return 0;
}

}  // namespace

std::unique_ptr<SubBufferPresenter> SubBufferPresenter::Make(SDL_Window* window, SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    const char* video = SDL_GetCurrentVideoDriver();
    if (!window || !video || std::string(video) != "x11" || SDL_GetRendererInfo(renderer, &info) != 0 ||
        !info.name || std::string(info.name) != "opengl")
        return nullptr;
    // A GPU's swap is cheap and waits for the display's refresh; only a GL on the processor gains.
    if (!DrawsOnSoftwareGl(renderer) || SDL_GL_GetCurrentWindow() != window) return nullptr;
    auto display = Proc<GetCurrentDisplay>("glXGetCurrentDisplay");
    auto context = Proc<GetCurrentContext>("glXGetCurrentContext");
    auto drawable = Proc<GetCurrentDrawable>("glXGetCurrentDrawable");
    auto query = Proc<QueryContext>("glXQueryContext");
    auto extensions = Proc<QueryExtensionsString>("glXQueryExtensionsString");
    if (!display || !context || !drawable || !query || !extensions) return nullptr;
    Calls calls;
    calls.display = display();
    calls.drawable = drawable();
    void* c = context();
    int screen = 0;
    if (!calls.display || !c || !calls.drawable || query(calls.display, c, k_GlxScreen, &screen) != 0)
        return nullptr;
    // GLX hands out an entry point for any name; only the extension string says it works.
    if (!HasWord(extensions(calls.display, screen), "GLX_MESA_copy_sub_buffer")) return nullptr;
    calls.copy = Proc<Calls::CopySubBuffer>("glXCopySubBufferMESA");
    // Xlib's default answer to a refused request ends the program; a copy must be allowed to fail.
    calls.xlib = SDL_LoadObject("libX11.so.6");
    if (calls.xlib) {
        calls.setErrorHandler =
            reinterpret_cast<Calls::SetErrorHandler>(SDL_LoadFunction(calls.xlib, "XSetErrorHandler"));
        calls.sync = reinterpret_cast<Calls::Sync>(SDL_LoadFunction(calls.xlib, "XSync"));
    }
    if (!calls.copy || !calls.setErrorHandler || !calls.sync) {
        if (calls.xlib) SDL_UnloadObject(calls.xlib);
        return nullptr;
    }
    std::unique_ptr<SubBufferPresenter> p(
        new SubBufferPresenter(window, renderer, SDL_GL_GetCurrentContext(), calls));
    SDL_SetWindowData(window, k_WindowKey, p.get());
    return p;
}

SubBufferPresenter::SubBufferPresenter(SDL_Window* window, SDL_Renderer* renderer, void* context,
                                       const Calls& calls)
    : _window(window), _renderer(renderer), _context(context), _calls(std::make_unique<Calls>(calls)) {
    // The back buffer GL made with the context has the output's size of now.
    SDL_GetRendererOutputSize(renderer, &_width, &_height);
}

SubBufferPresenter::~SubBufferPresenter() {
    if (SDL_GetWindowData(_window, k_WindowKey) == this) SDL_SetWindowData(_window, k_WindowKey, nullptr);
    SDL_UnloadObject(_calls->xlib);
}

SubBufferPresenter* SubBufferPresenter::Of(SDL_Renderer* renderer) {
    SDL_Window* window = renderer ? SDL_RenderGetWindow(renderer) : nullptr;
    return window ? static_cast<SubBufferPresenter*>(SDL_GetWindowData(window, k_WindowKey)) : nullptr;
}

void SubBufferPresenter::NoteChanged(const SDL_Rect& place) {
    if (place.w > 0 && place.h > 0) _places.push_back(place);
}

void SubBufferPresenter::Swap() {
    SDL_RenderPresent(_renderer);
    ++_swaps;
    _lost = true;
    _places.clear();
    _whole = true;
}

void SubBufferPresenter::Present() {
    SDL_RenderFlush(_renderer);
    // The copy reads the back buffer of the current context's drawable; another window's renderer
    // may have made its own current since.
    if (SDL_GL_GetCurrentContext() != _context) SDL_GL_MakeCurrent(_window, _context);
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    // GL learns a window's new size only from a swap, and until then copies from a back buffer of
    // the old one; so does a back buffer that nothing has filled since the last swap.
    if (w != _width || h != _height || _lost) {
        _width = w;
        _height = h;
        Swap();
        return;
    }
    const Calls& x = *_calls;
    s_refused = false;
    Calls::ErrorHandler before = x.setErrorHandler(NoteRefusal);
    if (_whole || _places.empty()) {
        x.copy(x.display, x.drawable, 0, 0, w, h);
        ++_wholePresents;
    } else {
        for (const SDL_Rect& r : _places) {
            int x0 = std::max(r.x, 0);
            int y0 = std::max(r.y, 0);
            int x1 = std::min(r.x + r.w, w);
            int y1 = std::min(r.y + r.h, h);
            // GL counts rows from the bottom.
            if (x1 > x0 && y1 > y0) x.copy(x.display, x.drawable, x0, h - y1, x1 - x0, y1 - y0);
        }
        ++_partialPresents;
    }
    // Every refusal arrives before the handler goes back.
    x.sync(x.display, 0);
    x.setErrorHandler(before);
    _places.clear();
    _whole = false;
    // The window changed size between SDL's last word on it and GL's: a swap shows it whole.
    _refusals = s_refused ? _refusals + 1 : 0;
    if (s_refused) Swap();
}

}  // namespace engine
