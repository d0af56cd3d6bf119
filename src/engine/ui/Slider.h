// A bar that shows a value from 0 to 1 by stretching its fill element.
#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {

class UiRect;

// Display only: the pointer does not move it. The fill element's rectangle is anchored from the
// left edge of its parent (AnchorMin.x = 0) to Value (AnchorMax.x), so give it SizeDelta.x = 0 to fill
// exactly that share.
class Slider : public Component {
public:
    Ref<UiRect> FillRect;

    float Value() const { return _value; }
    // Clamps to 0..1 and stretches the fill at once.
    void SetValue(float value);

protected:
    void OnEnable() override { SetValue(_value); }

private:
    float _value = 0;
};

}  // namespace engine
