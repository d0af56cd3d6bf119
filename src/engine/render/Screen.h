// The size of the game's view in logical pixels, which the camera, the interface and the pointer share.
#pragma once

#include "engine/Math.h"

namespace engine {

// Screen coordinates are logical pixels of the game's view, origin at the top-left, y growing
// downwards (540 × 960 unless changed). A window letterboxes this view into whatever size it has, so
// game code never sees the window's real pixel size.
class Screen {
public:
    static constexpr int k_DefaultWidth = 540;
    static constexpr int k_DefaultHeight = 960;

    static int Width() { return s_width; }
    static int Height() { return s_height; }
    static Vec2 Size() { return {static_cast<float>(s_width), static_cast<float>(s_height)}; }
    // Changes the logical view size; values below 1 are taken as 1. Call before drawing starts.
    static void SetSize(int width, int height);

    // Whether the view fills the whole display: what the player last chose (a window applies it
    // between frames; without one it is only the choice).
    static bool Fullscreen() { return s_fullscreen; }
    static void SetFullscreen(bool fullscreen) { s_fullscreen = fullscreen; }

private:
    static int s_width;
    static int s_height;
    static bool s_fullscreen;
};

}  // namespace engine
