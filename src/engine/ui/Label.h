// An interface text label drawn in the game's font.
#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

// The text is laid out inside the label's rectangle by Align; lines break only at '\n' and may run
// past the rectangle. The font is DejaVu Sans Bold (see Fonts). Unlike other graphics a label does not
// catch the pointer unless RaycastTarget is set, so captions never hide what lies beneath them.
class Label : public Graphic {
public:
    Label() { RaycastTarget = false; }

    std::string Text;
    // Height of the font in screen pixels.
    float FontSize = 24;
    TextAlign Align = TextAlign::MiddleCenter;

    void Emit(const UiFrame& frame, float alpha, std::vector<DrawCommand>& out) const override;
};

}  // namespace engine
