// Text sizes in the interface font.
#include "support/TextSize.h"

#include "engine/Assets.h"
#include "engine/SceneObject.h"
#include "engine/render/Fonts.h"
#include "engine/ui/UiRect.h"

#include <SDL_ttf.h>

#include <cmath>

namespace skerry_test {

engine::Vec2 TextSize(engine::Engine& e, const std::string& text, float fontSize) {
    auto fonts = e.GetAssets().Load<engine::Fonts>(engine::Fonts::k_AssetPath);
    TTF_Font* font = fonts ? fonts->At(static_cast<int>(std::lround(fontSize))) : nullptr;
    int w = 0;
    int h = 0;
    if (!font || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return {-1, -1};
    return {static_cast<float>(w), static_cast<float>(h)};
}

::testing::AssertionResult FitsItsBox(engine::Engine& e, const engine::Label& label,
                                      const std::string& text) {
    const std::string& shown = text.empty() ? label.Text : text;
    const auto* rect = label.Object().GetComponent<engine::UiRect>();
    if (!rect) return ::testing::AssertionFailure() << "the label of \"" << shown << "\" has no rectangle";
    engine::Vec2 box = rect->Size();
    engine::Vec2 size = TextSize(e, shown, label.FontSize);
    if (size.x < 0)
        return ::testing::AssertionFailure() << "no interface font to measure \"" << shown << "\"";
    if (size.x > box.x || size.y > box.y)
        return ::testing::AssertionFailure()
               << "\"" << shown << "\" at " << label.FontSize << " px is " << size.x << " × " << size.y
               << ", its box " << box.x << " × " << box.y;
    return ::testing::AssertionSuccess() << "\"" << shown << "\" fits";
}

}  // namespace skerry_test
