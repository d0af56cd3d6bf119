// Boot screen art: the backdrop, the title and the loading bar, in an atlas small enough to load first.
#include "Artwork.h"

#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

namespace artgen {

namespace {

// Interface sprites are laid out in screen pixels; the density only matters in the world.
constexpr int k_BootPpu = k_IslandPpu;

const Color k_SeaTop = Color::Hex(0x8ee9ff);
const Color k_SeaBottom = Color::Hex(0x1f8fd6);
const Color k_Sand = Color::Hex(0xf8e0a4);
const Color k_Grass = Color::Hex(0x7ad04b);
const Color k_Stone = Color::Hex(0x8c8fa8);

void LinearFill(cairo_t* cr, double x0, double y0, double x1, double y1,
                const std::vector<std::pair<double, Color>>& stops, bool preserve = false) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    for (const auto& [at, c] : stops) cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, c.a);
    cairo_set_source(cr, p);
    if (preserve)
        cairo_fill_preserve(cr);
    else
        cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// Half the screen's size: it is shown stretched to the whole screen, so it holds only soft shapes.
Surface Backdrop() {
    const int w = 270, h = 480;
    Surface img = NewImage(w, h);
    Context ctx = NewContext(img);
    cairo_t* cr = ctx.get();
    cairo_rectangle(cr, 0, 0, w, h);
    LinearFill(cr, 0, 0, 0, h, {{0, k_SeaTop}, {0.55, Color::Hex(0x4cc6f5)}, {1, k_SeaBottom}});
    // A fan of light behind where the title stands.
    const double cx = 135, cy = 160;
    for (int i = 0; i < 16; ++i) {
        const double a0 = i * M_PI / 8, a1 = a0 + M_PI / 18;
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, 420, a0, a1);
        cairo_close_path(cr);
    }
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 10, cx, cy, 260);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    // Ripples: short light arcs scattered over the sea, fewer and fainter towards the top.
    Rng rng(0xB007);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 46; ++i) {
        const double y = rng.Range(20, h - 10);
        const double x = rng.Range(10, w - 10);
        const double len = rng.Range(8, 20) * (0.6 + y / h);
        cairo_new_path(cr);
        cairo_move_to(cr, x - len / 2, y);
        cairo_curve_to(cr, x - len / 4, y - 3, x + len / 4, y - 3, x + len / 2, y);
        SetColor(cr, Color{1, 1, 1, 0.12 + 0.25 * y / h});
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
    }
    // Two far skerries on the horizon line of the lower sea.
    for (const auto& [x, y, s] : {std::tuple{40.0, 402.0, 1.0}, std::tuple{228.0, 430.0, 0.8}}) {
        cairo_new_path(cr);
        Ellipse(cr, x, y + 6 * s, 26 * s, 5 * s);
        SetColor(cr, Color{1, 1, 1, 0.25});
        cairo_fill(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, x - 20 * s, y + 6 * s);
        cairo_line_to(cr, x - 9 * s, y - 12 * s);
        cairo_line_to(cr, x + 2 * s, y - 6 * s);
        cairo_line_to(cr, x + 10 * s, y - 16 * s);
        cairo_line_to(cr, x + 21 * s, y + 6 * s);
        cairo_close_path(cr);
        SetColor(cr, Color::Hex(0x2a6fa8, 0.55));
        cairo_fill(cr);
    }
    ctx.reset();
    return img;
}

void Palm(cairo_t* cr, double x, double ground, double height, double lean) {
    cairo_new_path(cr);
    cairo_move_to(cr, x - 6, ground);
    cairo_curve_to(cr, x - 4, ground - height * 0.5, x + lean - 6, ground - height * 0.8, x + lean - 3,
                   ground - height);
    cairo_line_to(cr, x + lean + 5, ground - height);
    cairo_curve_to(cr, x + lean + 2, ground - height * 0.8, x + 6, ground - height * 0.5, x + 8, ground);
    cairo_close_path(cr);
    FillInk(cr, Color::Hex(0xb9834c), 4, 0.3, -0.3);
    const double tx = x + lean + 1, ty = ground - height;
    for (double a : {-2.9, -2.2, -1.5, -0.8, -0.15}) {
        cairo_save(cr);
        cairo_translate(cr, tx, ty);
        cairo_rotate(cr, a);
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, 22, -20, 56, -12, 72, 12);
        cairo_curve_to(cr, 50, 2, 24, 8, 0, 0);
        cairo_close_path(cr);
        FillInk(cr, Color::Hex(0x5cc447), 4, 0.35, -0.25);
        cairo_restore(cr);
    }
    for (double dx : {-7.0, 6.0}) {
        cairo_new_path(cr);
        cairo_arc(cr, tx + dx, ty + 6, 6, 0, 2 * M_PI);
        FillInk(cr, Color::Hex(0x8a5a2b), 3);
    }
}

void Boat(cairo_t* cr, double x, double waterline) {
    cairo_new_path(cr);
    cairo_move_to(cr, x - 34, waterline - 12);
    cairo_line_to(cr, x + 36, waterline - 12);
    cairo_line_to(cr, x + 24, waterline + 4);
    cairo_line_to(cr, x - 24, waterline + 4);
    cairo_close_path(cr);
    FillInk(cr, Color::Hex(0xc98b4c), 3.5);
    RoundedRect(cr, x - 2, waterline - 64, 5, 54, 2);
    FillInk(cr, Color::Hex(0x7a4d24), 2.5);
    cairo_new_path(cr);
    cairo_move_to(cr, x + 6, waterline - 62);
    cairo_curve_to(cr, x + 30, waterline - 48, x + 32, waterline - 28, x + 28, waterline - 18);
    cairo_line_to(cr, x + 6, waterline - 18);
    cairo_close_path(cr);
    FillInk(cr, Color::Hex(0xfff4dc), 3.5, 0.2, -0.2);
    cairo_new_path(cr);
    cairo_move_to(cr, x + 3, waterline - 66);
    cairo_line_to(cr, x + 18, waterline - 70);
    cairo_line_to(cr, x + 3, waterline - 74);
    cairo_close_path(cr);
    SetColor(cr, Color::Hex(0xe23d3a));
    cairo_fill(cr);
}

// The game's name in chunky letters over a small island with a palm, a bare skerry and a boat.
Surface Title() {
    const int w = 500, h = 400;
    Surface img = NewImage(w, h);
    Context ctx = NewContext(img);
    cairo_t* cr = ctx.get();

    // The island and its neighbours sit in a ring of foam.
    const double iy = 318;
    SoftShadow(
        cr, w, h, [&](cairo_t* s) { Ellipse(s, 250, iy + 16, 214, 40); }, Color{0.05, 0.25, 0.5, 0.35}, 0, 6,
        6);
    Ellipse(cr, 250, iy + 10, 218, 44);
    SetColor(cr, Color{1, 1, 1, 0.55});
    cairo_fill(cr);
    // The skerry: a bare rock off the island's right end.
    cairo_new_path(cr);
    cairo_move_to(cr, 376, iy + 22);
    cairo_line_to(cr, 392, iy - 14);
    cairo_line_to(cr, 406, iy - 8);
    cairo_line_to(cr, 420, iy - 30);
    cairo_line_to(cr, 446, iy + 22);
    cairo_close_path(cr);
    FillInk(cr, k_Stone, 4, 0.3, -0.3);
    Ellipse(cr, 230, iy, 150, 34);
    FillInk(cr, k_Sand, 5, 0.2, -0.25);
    Ellipse(cr, 230, iy - 8, 122, 22);
    FillInk(cr, k_Grass, 4, 0.3, -0.2);
    Palm(cr, 170, iy - 10, 92, -14);
    Boat(cr, 330, iy + 44);

    // The word: a soft shadow, a thick ink rim, a gold-to-orange body and a gloss on its upper half.
    SelectBoldFont(cr, 124);
    const std::string word = "Skerry";
    cairo_text_extents_t ext;
    cairo_text_extents(cr, word.c_str(), &ext);
    const double tx = w / 2.0 - ext.width / 2 - ext.x_bearing;
    const double ty = 140;
    auto wordPath = [&](cairo_t* c) {
        SelectBoldFont(c, 124);
        cairo_new_path(c);
        cairo_move_to(c, tx, ty);
        cairo_text_path(c, word.c_str());
    };
    SoftShadow(cr, w, h, wordPath, Color{0.08, 0.05, 0.25, 0.45}, 0, 10, 6);
    wordPath(cr);
    SetColor(cr, k_Ink);
    cairo_set_line_width(cr, 22);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    LinearFill(cr, 0, ty - 96, 0, ty + 8,
               {{0, Color::Hex(0xfff6c8)}, {0.45, Color::Hex(0xf7c531)}, {1, Color::Hex(0xf08a24)}}, true);
    cairo_save(cr);
    cairo_clip(cr);
    cairo_rectangle(cr, 0, ty - 100, w, 44);
    SetColor(cr, Color{1, 1, 1, 0.3});
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
    ctx.reset();
    return img;
}

// The bar is three layers: the trough, the fill stretched over the window, the frame on top. The frame
// is opaque around a rounded window, so the fill's square ends never show at the window's corners.
constexpr int k_BarW = 440, k_BarH = 64, k_BarInset = 12, k_WindowRadius = 20;

Surface BarBack() {
    Surface img = NewImage(k_BarW, k_BarH);
    Context ctx = NewContext(img);
    cairo_t* cr = ctx.get();
    RoundedRect(cr, k_BarInset - 2, k_BarInset - 2, k_BarW - 2 * k_BarInset + 4, k_BarH - 2 * k_BarInset + 4,
                k_WindowRadius + 2);
    LinearFill(cr, 0, k_BarInset, 0, k_BarH - k_BarInset,
               {{0, Color::Hex(0x14112a)}, {1, Color::Hex(0x2e2a48)}});
    ctx.reset();
    return img;
}

Surface BarFill() {
    // Plain horizontally, so stretching it to any width keeps its look.
    const int w = 16, h = k_BarH - 2 * k_BarInset;
    Surface img = NewImage(w, h);
    Context ctx = NewContext(img);
    cairo_t* cr = ctx.get();
    cairo_rectangle(cr, 0, 0, w, h);
    LinearFill(cr, 0, 0, 0, h,
               {{0, Color::Hex(0xa6f28a)}, {0.45, Color::Hex(0x4fd86a)}, {1, Color::Hex(0x23984a)}});
    cairo_rectangle(cr, 0, 5, w, 7);
    SetColor(cr, Color{1, 1, 1, 0.4});
    cairo_fill(cr);
    ctx.reset();
    return img;
}

Surface BarFrame() {
    Surface img = NewImage(k_BarW, k_BarH);
    Context ctx = NewContext(img);
    cairo_t* cr = ctx.get();
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    auto ring = [&](double grow) {
        cairo_new_path(cr);
        RoundedRect(cr, 3 - grow, 3 - grow, k_BarW - 6 + 2 * grow, k_BarH - 6 + 2 * grow,
                    k_BarH / 2.0 - 3 + grow);
        RoundedRect(cr, k_BarInset + grow, k_BarInset + grow, k_BarW - 2 * k_BarInset - 2 * grow,
                    k_BarH - 2 * k_BarInset - 2 * grow, k_WindowRadius - grow);
    };
    ring(0);
    SetColor(cr, k_Ink);
    cairo_fill(cr);
    ring(-3);
    LinearFill(cr, 0, 0, 0, k_BarH,
               {{0, Color::Hex(0xfff4dc)}, {0.5, Color::Hex(0xf1d9a8)}, {1, Color::Hex(0xc99a5a)}});
    // A thin ink line round the window, so the fill reads as sunk into the frame.
    cairo_new_path(cr);
    RoundedRect(cr, k_BarInset, k_BarInset, k_BarW - 2 * k_BarInset, k_BarH - 2 * k_BarInset, k_WindowRadius);
    SetColor(cr, k_Ink);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    ctx.reset();
    return img;
}

}  // namespace

void PaintBoot(SpriteAtlas& atlas) {
    atlas.Add("backdrop", Backdrop(), 0.5, 0.5, k_BootPpu);
    atlas.Add("logo", Title(), 0.5, 0.5, k_BootPpu);
    atlas.Add("loading_bar_back", BarBack(), 0.5, 0.5, k_BootPpu);
    atlas.Add("loading_bar_fill", BarFill(), 0.5, 0.5, k_BootPpu);
    atlas.Add("loading_bar_frame", BarFrame(), 0.5, 0.5, k_BootPpu);
}

}  // namespace artgen
