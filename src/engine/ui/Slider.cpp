// Slider value and fill.
#include "engine/ui/Slider.h"

#include <algorithm>

#include "engine/ui/UiRect.h"

namespace engine {

// Clamps and stores the value, then puts the fill's right anchor there. The anchored position is
// read beforehand, because it is measured from the anchors, and written back afterwards.
void Slider::SetValue(float value) {
    _value = std::clamp(value, 0.0f, 1.0f);
    UiRect* fill = FillRect.Get();
    if (!fill) return;
    Vec2 anchored = fill->AnchoredPosition();
    fill->AnchorMin.x = 0;
    fill->AnchorMax.x = _value;
    fill->SetAnchoredPosition(anchored);
}

}  // namespace engine
