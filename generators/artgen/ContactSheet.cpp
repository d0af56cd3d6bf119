// The reviewers' contact sheet: every sprite on a checkerboard with its name underneath.
#include "Artwork.h"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

// Lays the sprites out in a grid, one titled section per atlas, with the extra pictures full width
// below. The work takes two passes over the same lists: the first adds up the height, because the
// image must be created at its final size, and the second draws while moving a y cursor down. Both
// passes must use the same row and rounding arithmetic, or the last pictures would be cut off or
// leave a blank strip.
constexpr int k_Columns = 12;
constexpr int k_Box = 128;   // a sprite is scaled to fit this square
constexpr int k_Label = 18;  // room for the name
constexpr int k_Gap = 12;
constexpr int k_Header = 40;

// Paints the light colour over the clipped box, then gathers every second 8-pixel square into one
// path and fills it once. Odd rows start one square further right. The clip trims squares that
// cross the edge, and the restore lifts it again for the caller.
void Checker(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    SetColor(cr, Color::Hex(0xd8d8e0));
    cairo_paint(cr);
    SetColor(cr, Color::Hex(0xc4c4cf));
    for (int j = 0; j * 8 < h; ++j)
        for (int i = (j % 2); i * 8 < w; i += 2) cairo_rectangle(cr, x + i * 8, y + j * 8, 8, 8);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace

void WriteContactSheet(const std::vector<const SpriteAtlas*>& atlases,
                       const std::vector<std::pair<std::string, const Surface*>>& extras,
                       const std::filesystem::path& file) {
    const int cellW = k_Box + k_Gap, cellH = k_Box + k_Label + k_Gap;
    const int width = k_Gap + k_Columns * cellW;
    int height = k_Gap;
    for (const SpriteAtlas* a : atlases) {
        // Rounds up: 13 sprites give (13 + 11) / 12 = 2 rows, and an empty atlas gives 0, leaving
        // just its header.
        const int rows = (static_cast<int>(a->Sprites().size()) + k_Columns - 1) / k_Columns;
        height += k_Header + rows * cellH;
    }
    // Pictures wider than the 1668 usable pixels shrink to fit, and narrower ones keep their size.
    // One of 3336 by 1000 is scaled by 0.5 and takes 500 rows plus header and gap.
    for (const auto& [title, img] : extras) {
        const double w = cairo_image_surface_get_width(img->get());
        const double h = cairo_image_surface_get_height(img->get());
        height +=
            k_Header + static_cast<int>(std::ceil(h * std::min(1.0, (width - 2.0 * k_Gap) / w))) + k_Gap;
    }
    Surface sheet = NewImage(width, height);
    Context ctx = NewContext(sheet);
    cairo_t* cr = ctx.get();
    SetColor(cr, Color::Hex(0x3a3450));
    cairo_paint(cr);

    int y = k_Gap;
    for (const SpriteAtlas* a : atlases) {
        SelectBoldFont(cr, 22);
        SetColor(cr, Color::Hex(0xffffff));
        cairo_move_to(cr, k_Gap, y + 26);
        const size_t count = a->Sprites().size();
        std::string title =
            "Atlas/" + a->Name() + "  (" + std::to_string(count) + (count == 1 ? " sprite)" : " sprites)");
        cairo_show_text(cr, title.c_str());
        y += k_Header;
        int i = 0;
        for (const SpriteImage& s : a->Sprites()) {
            const int cx = k_Gap + (i % k_Columns) * cellW, cy = y + (i / k_Columns) * cellH;
            Checker(cr, cx, cy, k_Box, k_Box);
            const double w = cairo_image_surface_get_width(s.Image.get());
            const double h = cairo_image_surface_get_height(s.Image.get());
            // Enlarges at most twice: a 32-pixel square is shown at 64, while a 160-pixel one
            // shrinks by 0.8 to 128.
            const double scale = std::min({double(k_Box) / w, double(k_Box) / h, 2.0});
            // Within this transform one unit is one sprite pixel. The pivot's y counts from the
            // bottom while cairo's runs down, hence the flip below; its radius is divided by the
            // scale to stay 2.5 pixels on the sheet.
            cairo_save(cr);
            cairo_translate(cr, cx + (k_Box - w * scale) / 2, cy + (k_Box - h * scale) / 2);
            cairo_scale(cr, scale, scale);
            cairo_set_source_surface(cr, s.Image.get(), 0, 0);
            cairo_paint(cr);
            // Pivot mark.
            cairo_arc(cr, s.PivotX * w, (1 - s.PivotY) * h, 2.5 / scale, 0, 2 * M_PI);
            cairo_set_source_rgba(cr, 1, 0, 0.6, 0.9);
            cairo_fill(cr);
            cairo_restore(cr);

            SelectRegularFont(cr, 11);
            cairo_text_extents_t ext;
            cairo_text_extents(cr, s.Name.c_str(), &ext);
            SetColor(cr, Color::Hex(0xf0f0f0));
            // Centres the name under the box; one wider than the box starts at its left edge
            // instead and runs over to the right.
            cairo_move_to(cr, cx + std::max(0.0, (k_Box - ext.x_advance) / 2), cy + k_Box + 13);
            cairo_show_text(cr, s.Name.c_str());
            ++i;
        }
        y += ((i + k_Columns - 1) / k_Columns) * cellH;
    }
    for (const auto& [title, img] : extras) {
        SelectBoldFont(cr, 22);
        SetColor(cr, Color::Hex(0xffffff));
        cairo_move_to(cr, k_Gap, y + 26);
        cairo_show_text(cr, title.c_str());
        y += k_Header;
        const double w = cairo_image_surface_get_width(img->get());
        const double h = cairo_image_surface_get_height(img->get());
        const double scale = std::min(1.0, (width - 2.0 * k_Gap) / w);
        cairo_save(cr);
        cairo_translate(cr, k_Gap, y);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, img->get(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        y += static_cast<int>(std::ceil(h * scale)) + k_Gap;
    }
    ctx.reset();
    WriteStraightPng(sheet.get(), file);
}

}  // namespace artgen
