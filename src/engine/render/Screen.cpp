// The logical view size and the display mode.
#include "engine/render/Screen.h"

namespace engine {

int Screen::s_width = Screen::k_DefaultWidth;
int Screen::s_height = Screen::k_DefaultHeight;
bool Screen::s_fullscreen = false;

void Screen::SetSize(int width, int height) {
    s_width = width < 1 ? 1 : width;
    s_height = height < 1 ? 1 : height;
}

}  // namespace engine
