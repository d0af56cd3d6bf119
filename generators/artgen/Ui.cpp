// Screen interface art: panels, buttons, headings, banner, hand, shop marks (the boot screen has its own).
#include "Artwork.h"

#include <cmath>

namespace artgen {

namespace {

// Interface sprites are laid out in pixels; the density only matters where one is placed in
// the world (the shop's slot frames and tags sit next to the map).
constexpr int k_UiPpu = k_IslandPpu;

// Several sprites share these colours, so a change spreads: k_Gold is in the sword hilts, the
// victory stars and the price tag, k_Green in the main button and the victory ribbon, k_Blue in
// the blue button and the hand's cuff.
const Color k_Cream = Color::Hex(0xfff4dc);
const Color k_Gold = Color::Hex(0xf7c531);
const Color k_Green = Color::Hex(0x5fcf4a);
const Color k_Blue = Color::Hex(0x3d8cff);
const Color k_Red = Color::Hex(0xe23d3a);

// One sprite in progress. Img must stay declared before Ctx: members are initialised in
// declaration order and the context is made from the image. Destruction runs the other way, so the
// context goes first.
struct Canvas {
    Surface Img;
    Context Ctx;
    int W, H;
    Canvas(int w, int h) : Img(NewImage(w, h)), Ctx(NewContext(Img)), W(w), H(h) {}
    cairo_t* Cr() const { return Ctx.get(); }
};

// Finishes a canvas: the context is released before its image moves into the atlas. The canvas is
// spent afterwards, as Cr() then returns null. The pivot counts from the bottom-left corner,
// unlike the drawing coordinates, which start at the top left.
void Add(SpriteAtlas& atlas, const std::string& name, Canvas& c, double px = 0.5, double py = 0.5) {
    c.Ctx.reset();
    atlas.Add(name, std::move(c.Img), px, py, k_UiPpu);
}

// A chunky cartoon plate: drop shadow, ink rim, shaded body, glossy top highlight.
void Plate(Canvas& c, double x, double y, double w, double h, double r, const Color& body, double ink = 4) {
    cairo_t* cr = c.Cr();
    SoftShadow(
        cr, c.W, c.H, [&](cairo_t* s) { RoundedRect(s, x, y, w, h, r); }, Color{0.1, 0.05, 0.2, 0.4}, 0, 5,
        4);
    RoundedRect(cr, x, y, w, h, r);
    FillInk(cr, body, ink, 0.15, -0.25);
    // Lower lip: a darker band along the bottom gives the plate thickness.
    cairo_save(cr);
    // The clip is the plate inset by half the ink width, so lip and gloss stay off the outer half
    // of the rim. A button at 8, 6 of 284 x 92 with ink 4 clips to 10, 8 of 280 x 88.
    RoundedRect(cr, x + ink / 2, y + ink / 2, w - ink, h - ink, r - ink / 2);
    cairo_clip(cr);
    // The lip runs 4 pixels past the plate's bottom and the clip trims it. For a button (y 6, h
    // 92, r 34) it spans 73.6 to 102, of which 73.6 to 96 can show.
    RoundedRect(cr, x, y + h - r * 0.6 - 4, w, r * 0.6 + 8, r);
    SetColor(cr, body.Shade(-0.3).WithAlpha(0.6));
    cairo_fill(cr);
    // Gloss.
    RoundedRect(cr, x + r * 0.5, y + ink + 3, w - r, std::min(h * 0.32, r * 1.2), r * 0.6);
    // The gloss height is the smaller of the two limits: 29.44 on a 92 high button, from h * 0.32,
    // but 48 on the 424 high panel, where r * 1.2 stops it from growing with the plate.
    SetColor(cr, Color{1, 1, 1, 0.35});
    cairo_fill(cr);
    // Lifts the clip too; without this, anything drawn on the plate later, such as the counter's
    // coin, would be cut to the inset shape.
    cairo_restore(cr);
}

// The tails go first so that the band hides their inner ends. With cx 300 and w 420 the band spans
// 90 to 510, and the right tail runs from 480 to 544 with its notch cut back to 522.
void Ribbon(Canvas& c, double cx, double cy, double w, double h, const Color& body) {
    cairo_t* cr = c.Cr();
    // Tails folded behind the band.
    for (double s : {-1.0, 1.0}) {
        cairo_new_path(cr);
        const double x0 = cx + s * (w / 2 - 30), x1 = cx + s * (w / 2 + 34);
        cairo_move_to(cr, x0, cy - h * 0.2);
        cairo_line_to(cr, x1, cy - h * 0.2);
        cairo_line_to(cr, x1 - s * 22, cy + h * 0.25);
        cairo_line_to(cr, x1, cy + h * 0.7);
        cairo_line_to(cr, x0, cy + h * 0.7);
        cairo_close_path(cr);
        FillInk(cr, body.Shade(-0.3), 4);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, cx - w / 2, cy - h / 2);
    // Both long edges have control points 14 pixels higher than their ends, so the band arches
    // upwards by 10.5 in the middle and keeps its height.
    cairo_curve_to(cr, cx - w / 4, cy - h / 2 - 14, cx + w / 4, cy - h / 2 - 14, cx + w / 2, cy - h / 2);
    cairo_line_to(cr, cx + w / 2, cy + h / 2);
    cairo_curve_to(cr, cx + w / 4, cy + h / 2 - 14, cx - w / 4, cy + h / 2 - 14, cx - w / 2, cy + h / 2);
    cairo_close_path(cr);
    FillInk(cr, body, 4, 0.3, -0.2);
}

// The rim copy sits 6% of the size lower than the fill, which makes the ink look heavier
// underneath: 3.84 pixels at size 64. Both offsets scale with the size.
void Word(cairo_t* cr, const std::string& text, double cx, double cy, double size, const Color& fill) {
    SelectBoldFont(cr, size);
    // Ink rim first, then a lighter top half over the fill for a cartoon title look.
    OutlinedText(cr, text, cx, cy + size * 0.06, k_Ink, k_Ink, size * 0.22);
    OutlinedText(cr, text, cx, cy, fill, fill, 0);
}

void Hand(cairo_t* cr) {
    // A gloved hand pointing up-left; the fingertip is the pivot.
    const Color glove = Color::Hex(0xffffff);
    // Ink pass: 8 wider than the glove pass below, which leaves 4 pixels of rim on each side.
    auto finger = [&](double x0, double y0, double x1, double y1, double w) {
        cairo_new_path(cr);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        SetColor(cr, k_Ink);
        cairo_set_line_width(cr, w + 8);
        cairo_stroke(cr);
    };
    auto fill = [&](double x0, double y0, double x1, double y1, double w) {
        cairo_new_path(cr);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        SetColor(cr, glove);
        cairo_set_line_width(cr, w);
        cairo_stroke(cr);
    };
    struct F {
        double x0, y0, x1, y1, w;
    };
    const F parts[] = {{40, 76, 26, 16, 22},
                       {58, 84, 62, 58, 22},
                       {76, 90, 82, 66, 22},
                       {92, 98, 98, 78, 20},
                       {44, 104, 20, 88, 20}};
    // All ink goes down before the white finger strokes. Drawing each finger complete in turn
    // would leave rims running across the palm and the neighbouring fingers.
    for (const F& f : parts) finger(f.x0, f.y0, f.x1, f.y1, f.w);
    RoundedRect(cr, 30, 72, 76, 70, 26);
    SetColor(cr, k_Ink);
    cairo_set_line_width(cr, 8);
    cairo_stroke_preserve(cr);
    SetColor(cr, glove);
    cairo_fill(cr);
    // The white strokes also cover the palm's rim where the fingers join it, so hand and fingers
    // read as one shape.
    for (const F& f : parts) fill(f.x0, f.y0, f.x1, f.y1, f.w);
    RoundedRect(cr, 30, 72, 76, 70, 26);
    SetColor(cr, glove);
    cairo_fill(cr);
    // Knuckle creases and a soft shade on the lower right.
    SetColor(cr, Color::Hex(0xc9c4d8));
    cairo_set_line_width(cr, 2.5);
    for (double x : {62.0, 80.0}) {
        cairo_move_to(cr, x, 78);
        cairo_line_to(cr, x + 1, 90);
    }
    cairo_stroke(cr);
    cairo_new_path(cr);
    // Cairo's y axis points down, so 0 to a quarter turn is the lower right: from (102, 128) to
    // (84, 146).
    cairo_arc(cr, 84, 128, 18, 0, M_PI / 2);
    SetColor(cr, Color::Hex(0xdcd8e8));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    // Cuff.
    RoundedRect(cr, 34, 136, 70, 18, 8);
    FillInk(cr, k_Blue, 4);
}

// Each sword is drawn upright around the origin and turned 0.75 radians, about 43 degrees, to
// either side. Only the blade length and hilt position follow len; widths and hilt parts are fixed
// in pixels. At 150 the tip is at -105 and the guard starts at 37.5.
void CrossedSwords(cairo_t* cr, double cx, double cy, double len) {
    for (double s : {-1.0, 1.0}) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, s * 0.75);
        cairo_new_path(cr);
        cairo_move_to(cr, -9, len * 0.25);
        cairo_line_to(cr, -9, -len * 0.55);
        cairo_line_to(cr, 0, -len * 0.7);
        cairo_line_to(cr, 9, -len * 0.55);
        cairo_line_to(cr, 9, len * 0.25);
        cairo_close_path(cr);
        FillInk(cr, Color::Hex(0xe8eef7), 4, 0.4, -0.3);
        RoundedRect(cr, -26, len * 0.25, 52, 12, 6);
        FillInk(cr, k_Gold, 4);
        RoundedRect(cr, -6, len * 0.25 + 10, 12, 28, 4);
        FillInk(cr, Color::Hex(0x8a5a2b), 4);
        cairo_arc(cr, 0, len * 0.25 + 44, 8, 0, 2 * M_PI);
        FillInk(cr, k_Gold, 4);
        cairo_restore(cr);
    }
}

}  // namespace

// Each block paints one sprite and hands it over under its name, which is its key in the index, so
// a repeated name throws. Block order is also the order of entries in the index.
void PaintUi(SpriteAtlas& atlas) {
    {
        Canvas c(512, 448);
        Plate(c, 10, 8, 492, 424, 40, k_Cream, 5);
        // Inner frame.
        cairo_t* cr = c.Cr();
        RoundedRect(cr, 34, 34, 444, 366, 26);
        SetColor(cr, Color::Hex(0xe9d6b0));
        cairo_set_line_width(cr, 4);
        const double dash[] = {14, 10};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_stroke(cr);
        // The dash pattern is context state and would carry over to any later stroke on this
        // canvas.
        cairo_set_dash(cr, nullptr, 0, 0);
        Add(atlas, "panel", c);
    }
    {
        Canvas c(300, 110);
        Plate(c, 8, 6, 284, 92, 34, k_Green, 4);
        Add(atlas, "button", c);
    }
    {
        Canvas c(300, 110);
        Plate(c, 8, 6, 284, 92, 34, k_Blue, 4);
        Add(atlas, "button_blue", c);
    }
    {
        // The menus' light blue: dark captions read on it, plain and lit alike.
        Canvas c(300, 110);
        Plate(c, 8, 6, 284, 92, 34, Color::Hex(0x8ec5ff), 4);
        Add(atlas, "button_sky", c);
    }
    {
        // A switch that is off: grey, so it never reads as a pressed or lit blue one.
        Canvas c(300, 110);
        Plate(c, 8, 6, 284, 92, 34, Color::Hex(0x9ba1aa), 4);
        Add(atlas, "button_grey", c);
    }
    {
        Canvas c(600, 220);
        cairo_t* cr = c.Cr();
        // Rays behind the win.
        for (int i = 0; i < 12; ++i) {
            // Rays start every 30 degrees and are about 13 wide, so they never overlap. Filling
            // them as one path keeps the translucent colour even.
            const double a0 = i * M_PI / 6, a1 = a0 + M_PI / 14;
            cairo_move_to(cr, 300, 110);
            cairo_arc(cr, 300, 110, 110, a0, a1);
            cairo_close_path(cr);
        }
        SetColor(cr, Color{1, 0.9, 0.4, 0.45});
        cairo_fill(cr);
        Ribbon(c, 300, 120, 420, 96, k_Green);
        for (int i = -1; i <= 1; ++i) {
            // The middle star is larger and higher: centres fall at (230, 52), (300, 38) and (370,
            // 52).
            Star(cr, 300 + i * 70, 38 + std::abs(i) * 14, i == 0 ? 30 : 22, i == 0 ? 13 : 10, 5);
            FillInk(cr, k_Gold, 4, 0.45, -0.2);
        }
        Word(cr, "Victory", 300, 120, 64, Color::Hex(0xfff6c8));
        Add(atlas, "heading_victory", c);
    }
    {
        Canvas c(600, 220);
        cairo_t* cr = c.Cr();
        Ribbon(c, 300, 120, 420, 96, Color::Hex(0x8a7f99));
        // A cracked skull over the band.
        cairo_new_path(cr);
        // The arc sweeps 252 degrees over the top of the skull, leaving the bottom open for the
        // jaw lines.
        cairo_arc(cr, 300, 40, 28, M_PI * 0.8, M_PI * 2.2);
        cairo_line_to(cr, 316, 72);
        cairo_line_to(cr, 284, 72);
        cairo_close_path(cr);
        FillInk(cr, Color::Hex(0xf2ead6), 4);
        for (double s : {-1.0, 1.0}) {
            Ellipse(cr, 300 + s * 11, 44, 7, 8);
            SetColor(cr, k_Ink);
            cairo_fill(cr);
        }
        cairo_move_to(cr, 300, 12);
        cairo_line_to(cr, 294, 24);
        cairo_line_to(cr, 302, 30);
        SetColor(cr, k_Ink);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        Word(cr, "Defeat", 300, 120, 64, Color::Hex(0xffd0c8));
        Add(atlas, "heading_defeat", c);
    }
    {
        Canvas c(560, 300);
        cairo_t* cr = c.Cr();
        Star(cr, 280, 150, 150, 104, 14, 0.1);
        SetColor(cr, k_Ink);
        cairo_set_line_width(cr, 10);
        // Keeps the path for the fill, which then covers the inner half of the 10 wide stroke and
        // leaves 5 pixels of rim.
        cairo_stroke_preserve(cr);
        ShadedFill(cr, k_Red, 130, 0, 430, 300, 0.25, -0.25);
        cairo_new_path(cr);
        Star(cr, 280, 150, 118, 88, 14, 0.3);
        SetColor(cr, Color::Hex(0xff9a3c));
        cairo_fill(cr);
        CrossedSwords(cr, 280, 120, 150);
        // Drawn last so that the lettering lies over the sword hilts.
        Word(cr, "Fight!", 280, 205, 86, Color::Hex(0xfff3b0));
        Add(atlas, "fight_banner", c);
    }
    {
        // Hand uses fixed coordinates made for this 128 x 160 canvas. The pivot passed below is
        // pixel (26, 8) with y flipped to count from the bottom, about (0.2031, 0.95); move it
        // whenever the pointing finger moves.
        Canvas c(128, 160);
        Hand(c.Cr());
        // The fingertip is where the hand points.
        Add(atlas, "hand", c, 26.0 / 128, 1 - 8.0 / 160);
    }
    {
        Canvas c(72, 72);
        Coin(c.Cr(), 36, 36, 30);
        Add(atlas, "coin_icon", c);
    }
    {
        Canvas c(240, 84);
        // The radius is half the height of 68, which makes the ends fully round.
        Plate(c, 6, 6, 228, 68, 34, Color::Hex(0x2e2a48), 4);
        Coin(c.Cr(), 42, 40, 26);
        Add(atlas, "coin_counter", c);
    }
    {
        // Behind the island counter and the hover card: the coin counter's dark plate, plain.
        Canvas c(280, 96);
        Plate(c, 6, 6, 268, 80, 30, Color::Hex(0x2e2a48), 4);
        Add(atlas, "dark_plate", c);
    }
    {
        Canvas c(272, 272);
        cairo_t* cr = c.Cr();
        RoundedRect(cr, 8, 8, 256, 256, 36);
        SetColor(cr, Color{0.12, 0.25, 0.45, 0.35});
        cairo_fill_preserve(cr);
        SetColor(cr, Color{1, 1, 1, 0.85});
        cairo_set_line_width(cr, 6);
        const double dash[] = {22, 12};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        Add(atlas, "shop_slot", c);
    }
    {
        Canvas c(160, 72);
        cairo_t* cr = c.Cr();
        // This outline is filled only after the shadow is drawn, so it relies on SoftShadow
        // leaving the current path of cr alone. The lambda traces the same five points for the
        // shadow; change both together.
        cairo_new_path(cr);
        cairo_move_to(cr, 30, 8);
        cairo_line_to(cr, 148, 8);
        cairo_line_to(cr, 148, 62);
        cairo_line_to(cr, 30, 62);
        cairo_line_to(cr, 8, 35);
        cairo_close_path(cr);
        SoftShadow(
            cr, c.W, c.H,
            [](cairo_t* s) {
                cairo_move_to(s, 30, 8);
                cairo_line_to(s, 148, 8);
                cairo_line_to(s, 148, 62);
                cairo_line_to(s, 30, 62);
                cairo_line_to(s, 8, 35);
                cairo_close_path(s);
            },
            Color{0.1, 0.05, 0.2, 0.35}, 0, 4, 3);
        FillInk(cr, k_Gold, 4, 0.35, -0.2);
        // The string hole is painted in cream, not cut out, so it stays opaque over the map.
        cairo_arc(cr, 28, 35, 6, 0, 2 * M_PI);
        FillInk(cr, k_Cream, 3);
        Coin(cr, 56, 35, 17);
        Add(atlas, "price_tag", c);
    }
    {
        Canvas c(112, 112);
        cairo_t* cr = c.Cr();
        Star(cr, 56, 56, 50, 42, 12, 0);
        SetColor(cr, k_Ink);
        cairo_set_line_width(cr, 8);
        cairo_stroke_preserve(cr);
        ShadedFill(cr, Color::Hex(0x8a5cff), 6, 6, 106, 106, 0.3, -0.3);
        cairo_new_path(cr);
        Word(cr, "x2", 56, 56, 44, Color::Hex(0xffffff));
        Add(atlas, "x2_badge", c);
    }
}

void PaintNullSprite(SpriteAtlas& atlas) {
    // Impossible to miss: a magenta and black checkerboard crossed out in white.
    const int s = 64, cell = 8;
    Surface img = NewImage(s, s);
    Context ctx = NewContext(img);
    cairo_t* cr = ctx.get();
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (int y = 0; y < s / cell; ++y)
        for (int x = 0; x < s / cell; ++x) {
            // Neighbouring cells differ in parity, so the colours alternate along both rows and
            // columns.
            if ((x + y) % 2 == 0)
                cairo_set_source_rgb(cr, 1, 0, 1);
            else
                cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_rectangle(cr, x * cell, y * cell, cell, cell);
            cairo_fill(cr);
        }
    // Smoothing was off for hard cell edges and returns for the diagonals, which would otherwise
    // look jagged.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_move_to(cr, 4, 4);
    cairo_line_to(cr, s - 4, s - 4);
    cairo_move_to(cr, s - 4, 4);
    cairo_line_to(cr, 4, s - 4);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    // Same order as the Add helper: release the context, then give the image away.
    ctx.reset();
    atlas.Add("nullSpriteRelease", std::move(img), 0.5, 0.5, k_IslandPpu);
}

}  // namespace artgen
