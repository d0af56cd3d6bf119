// Runs the game once and reports when its window first showed a picture and its peak resident memory.
//
//   skerry_probe [--window] PROGRAM [ARGS...]
//
// Prints "first_frame_s S" (with --window: seconds from the start of PROGRAM until its window, named
// "Skerry", shows more than one colour), "max_rss_kb K" (the peak resident set, from the kernel's
// accounting of the finished process) and "wall_s S" (start to exit).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

Window FindByName(Display* d, Window w, const char* name) {
    char* title = nullptr;
    if (XFetchName(d, w, &title) && title) {
        bool match = std::strcmp(title, name) == 0;
        XFree(title);
        if (match) return w;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) found = FindByName(d, children[i], name);
        if (children) XFree(children);
    }
    return found;
}

// True once the window is mapped and its pixels are not all the same.
bool ShowsAPicture(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable || a.width < 2 || a.height < 2)
        return false;
    XImage* img = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                            AllPlanes, ZPixmap);
    if (!img) return false;
    unsigned long first = XGetPixel(img, 0, 0);
    bool varied = false;
    for (int y = 0; y < a.height && !varied; y += 7)
        for (int x = 0; x < a.width && !varied; x += 7) varied = XGetPixel(img, x, y) != first;
    XDestroyImage(img);
    return varied;
}

int IgnoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int at = 1;
    bool window = false;
    if (at < argc && std::strcmp(argv[at], "--window") == 0) {
        window = true;
        ++at;
    }
    if (at >= argc) {
        std::fprintf(stderr, "usage: skerry_probe [--window] PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* display = nullptr;
    if (window) {
        display = XOpenDisplay(nullptr);
        if (!display) {
            std::fprintf(stderr, "skerry_probe: cannot open the display\n");
            return 2;
        }
        XSetErrorHandler(IgnoreXErrors);
    }
    Clock::time_point start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        execv(argv[at], argv + at);
        std::perror("skerry_probe: exec");
        _exit(127);
    }
    if (pid < 0) {
        std::perror("skerry_probe: fork");
        return 2;
    }
    int status = 0;
    rusage usage{};
    bool exited = false;
    if (window) {
        Window w = 0;
        // Gives up after 30 s without a picture.
        for (int tries = 0; tries < 30000 && !exited; ++tries) {
            if (!w) w = FindByName(display, DefaultRootWindow(display), "Skerry");
            if (w && ShowsAPicture(display, w)) {
                std::printf("first_frame_s %.3f\n",
                            std::chrono::duration<double>(Clock::now() - start).count());
                break;
            }
            exited = wait4(pid, &status, WNOHANG, &usage) == pid;
            usleep(1000);
        }
        XCloseDisplay(display);
    }
    if (!exited && wait4(pid, &status, 0, &usage) != pid) {
        std::perror("skerry_probe: wait");
        return 2;
    }
    std::printf("max_rss_kb %ld\n", usage.ru_maxrss);
    std::printf("wall_s %.3f\n", std::chrono::duration<double>(Clock::now() - start).count());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
