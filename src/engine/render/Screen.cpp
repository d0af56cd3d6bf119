// The logical view size.
#include "engine/render/Screen.h"

namespace engine {

int Screen::s_width = Screen::k_DefaultWidth;
int Screen::s_height = Screen::k_DefaultHeight;

void Screen::SetSize(int width, int height) {
    s_width = width < 1 ? 1 : width;
    s_height = height < 1 ? 1 : height;
}

}  // namespace engine
