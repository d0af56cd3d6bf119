// Fades everything under an object together, and can make it ignore the pointer.
#pragma once

#include "engine/Component.h"

namespace engine {

class CanvasGroup : public Component {
public:
    static constexpr ComponentKind k_Kind = ComponentKind::CanvasGroup;
    using KindClass = CanvasGroup;
    CanvasGroup() { AddKind(k_Kind); }

    // 0..1, multiplied into the alpha of every element on this object and under it (nested groups
    // multiply). At 0 nothing under it is drawn.
    float Alpha = 1;
    // When false, nothing under it catches the pointer.
    bool BlocksRaycasts = true;
};

}  // namespace engine
