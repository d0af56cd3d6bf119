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
    if (!font) return {-1, -1};
    // Drawn as the renderer draws a label (wrapped at its line breaks), so what is measured is the
    // picture that lands on the screen, every line and the glyphs' overhang included.
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    if (!s) return {-1, -1};
    engine::Vec2 size{static_cast<float>(s->w), static_cast<float>(s->h)};
    SDL_FreeSurface(s);
    return size;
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
