// Label drawing: the text is rasterised by the renderer, which caches it.
#include "engine/ui/Label.h"

#include "engine/ui/UiRect.h"

namespace engine {

void Label::Emit(const UiFrame& frame, float alpha, std::vector<DrawCommand>& out) const {
    if (Text.empty() || FontSize <= 0 || Color.a * alpha <= 0) return;
    DrawCommand c;
    c.Type = DrawCommand::Kind::Text;
    c.Rect = frame.Rect;
    c.ToScreen = frame.ToScreen;
    c.Color = Color;
    c.Color.a *= alpha;
    c.Text = Text;
    c.FontSize = FontSize;
    c.Align = Align;
    out.push_back(std::move(c));
}

}  // namespace engine
