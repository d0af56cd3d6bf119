// The game's named colours.
#pragma once

#include "engine/Math.h"

namespace skerry {

struct CustomColor {
    static constexpr engine::Rgba ClearWhite{1, 1, 1, 0};
    static constexpr engine::Rgba Grey{0.8f, 0.8f, 0.8f, 1};
    static constexpr engine::Rgba Brown{0.85f, 0.65f, 0.5f, 1};
    static constexpr engine::Rgba Green{0.5f, 1, 0, 1};
    static constexpr engine::Rgba LightGreen{0.45f, 0.95f, 0.35f, 1};
    static constexpr engine::Rgba Yellow{1, 0.88f, 0, 1};
    static constexpr engine::Rgba Red{0.8f, 0.3f, 0.1f, 1};
    static constexpr engine::Rgba Orange{1, 0.6f, 0.15f, 1};
    static constexpr engine::Rgba Blue{0, 0.75f, 1, 1};
    static constexpr engine::Rgba Cyan{0, 0.7f, 1, 1};
    static constexpr engine::Rgba Disabled{0.3f, 0.4f, 0.5f, 1};
    // Captions on the menus' light buttons: dark enough to read on them plain, lit or greyed.
    static constexpr engine::Rgba Ink{0.16f, 0.12f, 0.24f, 1};
    // The sea.
    static constexpr engine::Rgba BackgroundColor{0.3333333f, 0.8588236f, 1, 1};
    static constexpr engine::Rgba BackgroundColorBW{0.9568628f, 0.9568628f, 0.9568628f, 1};
};

}  // namespace skerry
