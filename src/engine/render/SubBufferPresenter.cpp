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
constexpr const char* k_windowKey = "engine.SubBufferPresenter";

// GLX's functions, reached through SDL so that the engine links no GL library of its own. Display
// and context pointers stay opaque: nothing here needs Xlib's headers.
using GetCurrentDisplay = void* (*)();
using GetCurrentContext = void* (*)();
using GetCurrentDrawable = unsigned long (*)();
using QueryContext = int (*)(void* display, void* context, int attribute, int* value);
using QueryExtensionsString = const char* (*)(void* display, int screen);
constexpr int k_glxScreen = 0x800C;  // GLX_SCREEN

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
    void* d = display();
    void* c = context();
    unsigned long w = drawable();
    int screen = 0;
    if (!d || !c || !w || query(d, c, k_glxScreen, &screen) != 0) return nullptr;
    // GLX hands out an entry point for any name; only the extension string says it works.
    if (!HasWord(extensions(d, screen), "GLX_MESA_copy_sub_buffer")) return nullptr;
    auto copy = Proc<CopySubBuffer>("glXCopySubBufferMESA");
    if (!copy) return nullptr;
    std::unique_ptr<SubBufferPresenter> p(
        new SubBufferPresenter(window, renderer, SDL_GL_GetCurrentContext(), d, w, copy));
    SDL_SetWindowData(window, k_windowKey, p.get());
    return p;
}

SubBufferPresenter::~SubBufferPresenter() {
    if (SDL_GetWindowData(_window, k_windowKey) == this) SDL_SetWindowData(_window, k_windowKey, nullptr);
}

SubBufferPresenter* SubBufferPresenter::Of(SDL_Renderer* renderer) {
    SDL_Window* window = renderer ? SDL_RenderGetWindow(renderer) : nullptr;
    return window ? static_cast<SubBufferPresenter*>(SDL_GetWindowData(window, k_windowKey)) : nullptr;
}

void SubBufferPresenter::NoteChanged(const SDL_Rect& place) {
    if (place.w > 0 && place.h > 0) _places.push_back(place);
}

void SubBufferPresenter::Present() {
    SDL_RenderFlush(_renderer);
    // The copy reads the back buffer of the current context's drawable; another window's renderer
    // may have made its own current since.
    if (SDL_GL_GetCurrentContext() != _context) SDL_GL_MakeCurrent(_window, _context);
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    if (_whole || _places.empty()) {
        _copy(_display, _drawable, 0, 0, w, h);
        ++_wholePresents;
    } else {
        for (const SDL_Rect& r : _places) {
            int x0 = std::max(r.x, 0);
            int y0 = std::max(r.y, 0);
            int x1 = std::min(r.x + r.w, w);
            int y1 = std::min(r.y + r.h, h);
            // GL counts rows from the bottom.
            if (x1 > x0 && y1 > y0) _copy(_display, _drawable, x0, h - y1, x1 - x0, y1 - y0);
        }
        ++_partialPresents;
    }
    _places.clear();
    _whole = false;
}

}  // namespace engine
