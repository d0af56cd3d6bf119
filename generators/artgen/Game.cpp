// World sprites outside the islands: sea, tile layers, markers, ship, coin, shots, particles.
#include "Artwork.h"

#include <cmath>

namespace artgen {

namespace {

// Same density as the island cells, where one tile is one world unit, so an image k_Ppu pixels
// square covers exactly one tile. Most drawing below uses absolute pixel coordinates, so a new
// value would change the tile canvases and the shown size of the fixed-size sprites, but not where
// their shapes are drawn.
constexpr int k_Ppu = k_IslandPpu;
// Shots are drawn at a uniform scale of 0.15-0.2 (the roster's projectile scale), so their
// sprites carry a low density to come out at a readable size on the map.
constexpr int k_ShotPpu = 40;

// The palette's background colour, which is also the colour of the sea.
const Color k_Sea{0.3333333, 0.8588236, 1.0, 1.0};

// The surface goes out through img because the caller needs both handles: the context to draw
// with, and the surface to move into the atlas afterwards.
Context Begin(Surface& img, int w, int h) {
    img = NewImage(w, h);
    return NewContext(img);
}

// The variant sets both the random seed and the look: 0 gives two faint ripples, any other value
// four stronger ones. The seed is fixed per variant, so repeated runs draw the same tile.
void SeaTile(SpriteAtlas& atlas, const std::string& name, int variant) {
    Surface img;
    Context ctx = Begin(img, k_Ppu, k_Ppu);
    cairo_t* cr = ctx.get();
    SetColor(cr, k_Sea);
    cairo_paint(cr);
    // Ripples stay well inside the tile so any mix of variants tiles without seams.
    Rng rng(100 + variant);
    const int count = variant == 0 ? 2 : 4;
    for (int i = 0; i < count; ++i) {
        // The draws happen in the order x, y, w, so swapping them changes the art. At the extremes
        // a ripple runs from x = 28 - 18 = 10 to x = 100 + 18 = 118.
        const double x = rng.Range(28, 100), y = rng.Range(26, 102), w = rng.Range(10, 18);
        cairo_new_path(cr);
        cairo_move_to(cr, x - w, y);
        // Two mirrored humps that meet at (x, y). Their control points are 5 pixels up, which
        // lifts each curve by three quarters of that, about 3.75 pixels.
        cairo_curve_to(cr, x - w * 0.5, y - 5, x - w * 0.1, y - 5, x, y);
        cairo_curve_to(cr, x + w * 0.1, y - 5, x + w * 0.5, y - 5, x + w, y);
        cairo_set_source_rgba(cr, 1, 1, 1, variant == 0 ? 0.18 : 0.3);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
    }
    // The context is still alive here. A cairo context keeps its own reference to its target, so
    // moving the handle into the atlas does not disturb it.
    atlas.Add(name, std::move(img), 0.5, 0.5, k_Ppu);
}

// One frame of a crest that spreads and fades as phase goes from 0 to 1: the half width grows from
// 14 to 28 and the lift from 4 to 10, while the line thins from 4 to 3 and its alpha falls from
// 0.85 to 0.55. Keep phase in that range, as at 1 the curve already spans x = 4 to 60 of the 64
// pixels.
void WaveCrest(SpriteAtlas& atlas, const std::string& name, double phase) {
    Surface img;
    Context ctx = Begin(img, 64, 32);
    cairo_t* cr = ctx.get();
    const double w = 14 + phase * 14, lift = 4 + phase * 6;
    cairo_new_path(cr);
    cairo_move_to(cr, 32 - w, 20);
    cairo_curve_to(cr, 32 - w * 0.5, 20 - lift, 32 + w * 0.2, 20 - lift * 1.2, 32 + w, 20);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85 - phase * 0.3);
    cairo_set_line_width(cr, 4 - phase);
    cairo_stroke(cr);
    // The stroke above emptied the path, so this drop is not joined to the crest. It reuses the
    // same source and therefore fades with it.
    cairo_arc(cr, 32 + w + 3, 18, 2 - phase * 0.5, 0, 2 * M_PI);
    cairo_fill(cr);
    // Pivots count from the bottom: 0.4 * 32 = 12.8 pixels up is y = 19.2 in the image, close to
    // the crest's ends at y = 20.
    atlas.Add(name, std::move(img), 0.5, 0.4, k_Ppu);
}

// Paints from back to front, with every size but the outline widths in proportion to r. The disc
// sits 0.15 r low with radius 1.45 r, so it needs 1.3 r of room above cy and 1.6 r below. It is
// added to the current path without clearing it, so a caller must leave no open path behind.
void SkullMarker(cairo_t* cr, double cx, double cy, double r) {
    // A skull on a dark disc so it reads on grass and on sand.
    cairo_arc(cr, cx, cy + r * 0.15, r * 1.45, 0, 2 * M_PI);
    FillInk(cr, Color::Hex(0x4a2236), 2.5, 0.2, -0.3);
    cairo_new_path(cr);
    // With y down, angles run clockwise on screen, so this arc starts at the lower left, goes over
    // the top and ends at the lower right, about 0.59 r below the centre. The two lines then
    // narrow it to a jaw 1.1 r wide.
    cairo_arc(cr, cx, cy, r, M_PI * 0.8, M_PI * 2.2);
    cairo_line_to(cr, cx + r * 0.55, cy + r * 1.0);
    cairo_line_to(cr, cx - r * 0.55, cy + r * 1.0);
    cairo_close_path(cr);
    FillInk(cr, Color::Hex(0xfaf5e6), 2.2, 0.3, -0.25);
    for (double s : {-1.0, 1.0}) {
        Ellipse(cr, cx + s * r * 0.38, cy + r * 0.12, r * 0.25, r * 0.3);
        SetColor(cr, Color::Hex(0xe0303a));
        cairo_fill(cr);
    }
    cairo_move_to(cr, cx, cy + r * 0.5);
    cairo_line_to(cr, cx - r * 0.12, cy + r * 0.7);
    cairo_line_to(cr, cx + r * 0.12, cy + r * 0.7);
    cairo_close_path(cr);
    SetColor(cr, k_Ink);
    cairo_fill(cr);
}

// Draws the chest standing on y = base. Both states share the same box, so exchanging the sprites
// does not move it. The open one needs the most height: its glow reaches h + 40 = 70 pixels above
// base, which is exactly the image's top edge when base is 70.
void Chest(cairo_t* cr, double cx, double base, bool open) {
    const double w = 56, h = 30;
    // Glow and lid come before the box so that the box covers the glow's lower part and the lid's
    // bottom edge. The gold has to wait until the box is painted, because it spills over the rim.
    if (open) {
        // Glow of the treasure.
        cairo_pattern_t* p = cairo_pattern_create_radial(cx, base - h, 2, cx, base - h, 40);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.95, 0.6, 0.9);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.9, 0.4, 0);
        cairo_set_source(cr, p);
        cairo_arc(cr, cx, base - h, 40, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        // Lid tipped back.
        cairo_new_path(cr);
        cairo_move_to(cr, cx - w / 2, base - h);
        cairo_line_to(cr, cx - w / 2 + 4, base - h - 22);
        cairo_curve_to(cr, cx - 10, base - h - 30, cx + 10, base - h - 30, cx + w / 2 - 4, base - h - 22);
        cairo_line_to(cr, cx + w / 2, base - h);
        cairo_close_path(cr);
        FillInk(cr, Color::Hex(0x8a4f26), 2.5);
    }
    RoundedRect(cr, cx - w / 2, base - h, w, h, 4);
    FillInk(cr, Color::Hex(0xb8672e), 2.5);
    if (open) {
        Ellipse(cr, cx, base - h + 2, w / 2 - 5, 6);
        FillInk(cr, Color::Hex(0xf7c531), 2, 0.5, -0.2);
        for (int i = -2; i <= 2; ++i) {
            // i * i % 3 is 0 for the middle coin and 1 for the other four, which raises those by
            // one pixel so the row is not flat.
            cairo_arc(cr, cx + i * 8, base - h - 1 - (i * i % 3), 3.2, 0, 2 * M_PI);
            SetColor(cr, Color::Hex(0xffe27a));
            cairo_fill(cr);
        }
    } else {
        cairo_new_path(cr);
        cairo_move_to(cr, cx - w / 2, base - h);
        cairo_curve_to(cr, cx - w / 2, base - h - 20, cx + w / 2, base - h - 20, cx + w / 2, base - h);
        cairo_close_path(cr);
        FillInk(cr, Color::Hex(0xc9773a), 2.5);
    }
    // Metal bands and the lock.
    for (double x : {cx - w / 2 + 9, cx + w / 2 - 9}) {
        // On a closed chest the bands continue 14 pixels up the lid, 44 in all. On an open one
        // they stop at the rim, since the lid is tipped away.
        cairo_rectangle(cr, x - 3, base - h - (open ? 0 : 14), 6, h + (open ? 0 : 14));
        FillInk(cr, Color::Hex(0xf2c14e), 1.8);
    }
    if (!open) {
        RoundedRect(cr, cx - 6, base - h - 6, 12, 13, 3);
        FillInk(cr, Color::Hex(0xf2c14e), 1.8);
        cairo_arc(cr, cx, base - h, 2, 0, 2 * M_PI);
        SetColor(cr, k_Ink);
        cairo_fill(cr);
    }
}

// Everything hangs off cx and waterline. For the call with (130, 190) the deck line is y = 164,
// the stern x = 30, the bow tip x = 242 and the masthead y = 14. Parts are painted from back to
// front, so the order of the steps decides what hides what.
void Ship(cairo_t* cr, double cx, double waterline) {
    // Hull seen from the side and a little from above, bow to the right (it sails rightwards).
    const double len = 200, deck = waterline - 26, bow = cx + len / 2, stern = cx - len / 2;
    // Filling and clipping both use up the path, so the outline is a lambda that can be laid down
    // again. The fill and the clip must share it, or the stripe would stray from the hull.
    auto hull = [&]() {
        cairo_new_path(cr);
        cairo_move_to(cr, stern, deck - 10);
        cairo_line_to(cr, bow - 18, deck);
        cairo_curve_to(cr, bow, deck - 2, bow + 8, deck - 10, bow + 12, deck - 16);
        cairo_curve_to(cr, bow, waterline - 2, bow - 40, waterline + 8, stern + 30, waterline + 6);
        cairo_curve_to(cr, stern + 10, waterline + 4, stern, deck + 10, stern, deck - 10);
        cairo_close_path(cr);
    };
    hull();
    FillInk(cr, Color::Hex(0x9c5a2e), 3, 0.25, -0.3);
    // Planks, a blue stripe and portholes, kept inside the hull.
    cairo_save(cr);
    hull();
    cairo_clip(cr);
    // The stripe and the plank lines are drawn far longer than the hull on purpose; the clip cuts
    // them to its curved ends.
    cairo_rectangle(cr, cx - len, deck + 6, len * 2, 9);
    SetColor(cr, Color::Hex(0x2f7fe0));
    cairo_fill(cr);
    for (int i = 0; i < 2; ++i) {
        cairo_move_to(cr, cx - len, deck + 22 + i * 10);
        cairo_line_to(cr, cx + len, deck + 22 + i * 10);
    }
    SetColor(cr, Color::Hex(0x6e3b1c));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    for (int i = 0; i < 4; ++i) {
        cairo_arc(cr, cx - 56 + i * 34, deck + 17, 4, 0, 2 * M_PI);
        SetColor(cr, Color::Hex(0x3a2414));
        cairo_fill(cr);
    }
    // A cairo clip can only be narrowed, so restoring is what lifts it. The deck, mast and sail
    // rise above the hull and would be cut off without this.
    cairo_restore(cr);
    // Deck seen from above.
    cairo_new_path(cr);
    cairo_move_to(cr, stern + 4, deck - 10);
    cairo_line_to(cr, bow - 18, deck - 1);
    cairo_curve_to(cr, bow - 6, deck - 4, bow + 2, deck - 10, bow + 8, deck - 15);
    cairo_curve_to(cr, bow - 20, deck - 20, cx - 40, deck - 26, stern + 4, deck - 22);
    cairo_close_path(cr);
    FillInk(cr, Color::Hex(0xd9a066), 2.5, 0.3, -0.1);
    // Mast, sail with a blue band, yard and pennant.
    const double mx = cx - 6, top = deck - 150;
    RoundedRect(cr, mx - 4, top, 8, 140, 3);
    FillInk(cr, Color::Hex(0x8a5a2b), 2.5);
    auto sail = [&]() {
        cairo_new_path(cr);
        cairo_move_to(cr, mx - 56, top + 22);
        cairo_curve_to(cr, mx - 10, top + 12, mx + 30, top + 14, mx + 60, top + 22);
        cairo_curve_to(cr, mx + 72, top + 60, mx + 70, top + 90, mx + 58, top + 112);
        cairo_curve_to(cr, mx + 20, top + 104, mx - 20, top + 104, mx - 54, top + 112);
        cairo_curve_to(cr, mx - 46, top + 80, mx - 46, top + 50, mx - 56, top + 22);
        cairo_close_path(cr);
    };
    sail();
    FillInk(cr, Color::Hex(0xfbf6ea), 3, 0.2, -0.25);
    cairo_save(cr);
    sail();
    cairo_clip(cr);
    cairo_rectangle(cr, mx - 80, top + 50, 160, 22);
    SetColor(cr, Color::Hex(0x3d8cff));
    cairo_fill(cr);
    cairo_restore(cr);
    // The clip runs along the middle of the sail's ink line, so the blue band has painted over the
    // inner half of it. Stroking the outline again brings it back.
    sail();
    SetColor(cr, k_Ink);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // The yard follows the sail to cover its upper edge.
    RoundedRect(cr, mx - 62, top + 16, 126, 8, 4);
    FillInk(cr, Color::Hex(0x8a5a2b), 2);
    cairo_new_path(cr);
    cairo_move_to(cr, mx + 4, top + 2);
    cairo_line_to(cr, mx + 34, top + 8);
    cairo_line_to(cr, mx + 4, top + 16);
    cairo_close_path(cr);
    FillInk(cr, Color::Hex(0x3d8cff), 2);
    // Foam along the waterline.
    cairo_new_path(cr);
    cairo_move_to(cr, stern + 20, waterline + 6);
    cairo_curve_to(cr, cx - 20, waterline + 12, cx + 40, waterline + 10, bow + 6, waterline - 10);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
}

// Paints one centred particle on a square image; a size of 48 hands draw the centre (24, 24). draw
// is a plain function pointer, so only lambdas without captures can be passed.
void Particle(SpriteAtlas& atlas, const std::string& name, int size, void (*draw)(cairo_t*, double, double)) {
    Surface img = NewImage(size, size);
    Context ctx = NewContext(img);
    draw(ctx.get(), size / 2.0, size / 2.0);
    atlas.Add(name, std::move(img), 0.5, 0.5, k_Ppu);
}

// A white disc that fades from alpha a0 at the centre through 0.55 a0 at half the radius to
// nothing at r, so it has no visible border; an a0 of 0.9 gives 0.495 halfway. Overlapping discs
// build up in opacity, which the fog and the smoke rely on. The path must be empty on entry.
void RadialSoft(cairo_t* cr, double cx, double cy, double r, double a0) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, a0);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 1, a0 * 0.55);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
    // This drops only our own reference. The context keeps the gradient as its source until
    // another one is set, so set a colour before drawing anything else.
    cairo_pattern_destroy(p);
}

}  // namespace

// Each sprite gets its own surface and context, so no line width, clip or colour leaks into the
// next. Drawing has y down from the top, while pivots are fractions from the left and the bottom:
// a point at image y = p in a sprite h high has the pivot 1 - p / h. When a drawing moves, its
// pivot has to move with it.
void PaintGame(SpriteAtlas& atlas) {
    SeaTile(atlas, "sea_00", 0);
    SeaTile(atlas, "sea_01", 1);
    SeaTile(atlas, "sea_02", 2);
    WaveCrest(atlas, "wave_00", 0.0);
    WaveCrest(atlas, "wave_01", 0.5);
    WaveCrest(atlas, "wave_02", 1.0);

    {
        // The tile's back layer: plain white, tinted by the game (checkerboard, ghost, land).
        Surface img = NewImage(k_Ppu, k_Ppu);
        Context ctx = NewContext(img);
        cairo_set_source_rgb(ctx.get(), 1, 1, 1);
        cairo_paint(ctx.get());
        atlas.Add("tile_back", std::move(img), 0.5, 0.5, k_Ppu);
    }
    {
        // Shadow under an island tile, a little below it; the pivot stays the tile's centre.
        const int s = 160;
        Surface img = NewImage(s, s);
        Context ctx = NewContext(img);
        // The rectangle is centred on (80, 90) in an image whose centre is (80, 80), so the
        // centred pivot leaves the shadow 10 pixels low.
        SoftShadow(
            ctx.get(), s, s, [](cairo_t* c) { RoundedRect(c, 20, 30, 120, 120, 30); },
            Color{0.05, 0.2, 0.35, 0.35}, 0, 0, 6);
        atlas.Add("island_shadow", std::move(img), 0.5, 0.5, k_Ppu);
    }
    {
        // Fog over a tile: puffs that overlap the neighbouring tiles' fog.
        const int s = 176;
        Surface img = NewImage(s, s);
        Context ctx = NewContext(img);
        cairo_t* cr = ctx.get();
        // A fixed seed keeps the fog the same on every run.
        Rng rng(7);
        for (int i = 0; i < 14; ++i) {
            // The ranges keep each puff whole: the lowest edge is 40 - 36 = 4 and the highest 136
            // + 36 = 172, inside the 176 pixels.
            double x = rng.Range(40, 136), y = rng.Range(40, 136), r = rng.Range(22, 36);
            RadialSoft(cr, x, y, r, 0.55);
        }
        // A second layer of six merged circles over the random puffs gives the fog a dense middle
        // wherever those happen to fall.
        SoftShadow(
            cr, s, s,
            [](cairo_t* c) {
                const double pts[][3] = {{62, 70, 30},  {100, 64, 34}, {120, 100, 30},
                                         {80, 108, 34}, {52, 104, 24}, {88, 88, 30}};
                for (const auto& p : pts) {
                    // Without a new sub-path cairo would join each circle to the previous one with
                    // a straight line.
                    cairo_new_sub_path(c);
                    cairo_arc(c, p[0], p[1], p[2], 0, 2 * M_PI);
                }
            },
            Color{1, 1, 1, 0.8}, 0, 0, 5);
        atlas.Add("fog", std::move(img), 0.5, 0.5, k_Ppu);
    }
    {
        Surface img = NewImage(48, 52);
        Context ctx = NewContext(img);
        SoftShadow(
            ctx.get(), 48, 52, [](cairo_t* c) { Ellipse(c, 24, 45, 16, 5); }, Color{0, 0, 0, 0.35}, 0, 0, 2);
        SkullMarker(ctx.get(), 24, 24, 12);
        // 52 - 7 = 45 is the centre of the ground shadow, so the marker stands on its anchor
        // point.
        atlas.Add("skull", std::move(img), 0.5, 7.0 / 52, k_Ppu);
    }
    for (bool open : {false, true}) {
        Surface img = NewImage(80, 80);
        Context ctx = NewContext(img);
        SoftShadow(
            ctx.get(), 80, 80, [](cairo_t* c) { Ellipse(c, 40, 70, 32, 7); }, Color{0, 0, 0, 0.35}, 0, 0, 3);
        Chest(ctx.get(), 40, 70, open);
        // The pivot lies at y = 80 - 10 = 70, the base given to Chest and the centre of the
        // shadow.
        atlas.Add(open ? "chest_open" : "chest_closed", std::move(img), 0.5, 10.0 / 80, k_Ppu);
    }
    {
        // The boss's island marker: a horned skull on a war flag.
        const int w = 112, h = 136;
        Surface img = NewImage(w, h);
        Context ctx = NewContext(img);
        cairo_t* cr = ctx.get();
        SoftShadow(
            cr, w, h, [](cairo_t* c) { Ellipse(c, 56, 126, 30, 7); }, Color{0, 0, 0, 0.35}, 0, 0, 3);
        // The pole ends at y = 14 + 112 = 126, which is both the shadow's centre and the pivot's
        // height, 136 - 10.
        RoundedRect(cr, 52, 14, 8, 112, 3);
        FillInk(cr, Color::Hex(0x4a3a3a), 2.5);
        Polygon(cr, {{60, 20}, {106, 24}, {96, 44}, {106, 64}, {60, 68}});
        FillInk(cr, Color::Hex(0xc0282d), 2.5);
        // s mirrors one horn about x = 56. The horns come before the skull because its disc, whose
        // top is near y = 69, hides their roots.
        for (double s : {-1.0, 1.0}) {
            cairo_new_path(cr);
            cairo_move_to(cr, 56 + s * 14, 84);
            QuadTo(cr, 56 + s * 40, 80, 56 + s * 36, 54);
            QuadTo(cr, 56 + s * 30, 74, 56 + s * 10, 76);
            cairo_close_path(cr);
            FillInk(cr, Color::Hex(0xefe4c8), 2.5);
        }
        SkullMarker(cr, 56, 92, 18);
        Star(cr, 56, 66, 14, 7, 3, 0);
        FillInk(cr, Color::Hex(0xf7c531), 2);
        atlas.Add("boss_marker", std::move(img), 0.5, 10.0 / h, k_Ppu);
    }
    {
        // The exit island's marker: a signpost whose board points off the map, an anchor on it (the
        // ship comes for the squad there). Drawn pointing right; the game mirrors it for a left exit.
        const int w = 112, h = 128;
        Surface img = NewImage(w, h);
        Context ctx = NewContext(img);
        cairo_t* cr = ctx.get();
        SoftShadow(
            cr, w, h, [](cairo_t* c) { Ellipse(c, 50, 118, 26, 6); }, Color{0, 0, 0, 0.35}, 0, 0, 3);
        RoundedRect(cr, 44, 40, 12, 80, 4);
        FillInk(cr, Color::Hex(0x8a5a2b), 2.5);
        Polygon(cr, {{10, 14}, {80, 14}, {104, 38}, {80, 62}, {10, 62}});
        FillInk(cr, Color::Hex(0x3fb06a), 3);
        // The anchor: ring, shank, stock and flukes.
        SetColor(cr, Color::Hex(0xfff4dc));
        cairo_set_line_width(cr, 4);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_new_path(cr);
        cairo_arc(cr, 48, 22, 4, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_move_to(cr, 48, 26);
        cairo_line_to(cr, 48, 54);
        cairo_move_to(cr, 38, 32);
        cairo_line_to(cr, 58, 32);
        cairo_stroke(cr);
        cairo_new_path(cr);
        // The negative direction takes the arc from the left through the bottom to the right, as y
        // points down. A plain cairo_arc with these angles would go over the top instead.
        cairo_arc_negative(cr, 48, 42, 13, M_PI * 0.95, M_PI * 0.05);
        cairo_stroke(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        atlas.Add("exit_marker", std::move(img), 0.5, 10.0 / h, k_Ppu);
    }
    {
        const int w = 272, h = 224;
        Surface img = NewImage(w, h);
        Context ctx = NewContext(img);
        SoftShadow(
            ctx.get(), w, h, [](cairo_t* c) { Ellipse(c, 136, 196, 112, 14); }, Color{0.05, 0.25, 0.45, 0.35},
            0, 0, 5);
        // The hull runs from x = 30 to the bow tip at 242, whose middle is 136, half the image
        // width. That is why cx is 130: the bow reaches 12 pixels past its nominal end.
        Ship(ctx.get(), 130, 190);
        // Pivot on the hull at the waterline, where the troops board.
        atlas.Add("ship", std::move(img), 0.5, 34.0 / h, k_Ppu);
    }
    {
        // The wooden pier below the map where the ship unloads.
        const int w = 160, h = 96;
        Surface img = NewImage(w, h);
        Context ctx = NewContext(img);
        cairo_t* cr = ctx.get();
        // The piles start at y = 40 and the planks, painted later, reach down to 58, so they hide
        // the pile heads and leave 30 pixels of each pile showing.
        for (double x : {26.0, 70.0, 114.0, 140.0}) {
            RoundedRect(cr, x - 5, 40, 10, 48, 3);
            FillInk(cr, Color::Hex(0x7a4d24), 2.5);
        }
        for (int i = 0; i < 5; ++i) {
            // Planks are 27 wide on a pitch of 28, which leaves a one-pixel gap between
            // neighbours.
            RoundedRect(cr, 10 + i * 28, 18, 27, 40, 3);
            FillInk(cr, Color::Hex(i % 2 ? 0xc98b4c : 0xb97d42), 2.5);
        }
        atlas.Add("dock", std::move(img), 0.5, 0.5, k_Ppu);
    }
    {
        Surface img = NewImage(48, 48);
        Context ctx = NewContext(img);
        Coin(ctx.get(), 24, 24, 20);
        atlas.Add("coin", std::move(img), 0.5, 0.5, k_Ppu);
    }
    {
        // Arrow, pointing to the top of the image: the projectile's forward axis.
        const int w = 24, h = 96;
        Surface img = NewImage(w, h);
        Context ctx = NewContext(img);
        cairo_t* cr = ctx.get();
        // The shaft is painted first so that the head and the feathers lie over it. At k_ShotPpu
        // the 96-pixel image is 2.4 units long, or 0.36 to 0.48 at the projectile scale.
        RoundedRect(cr, 10, 16, 4, 70, 2);
        FillInk(cr, Color::Hex(0xc98b4c), 2);
        cairo_new_path(cr);
        cairo_move_to(cr, 12, 2);
        cairo_line_to(cr, 20, 20);
        cairo_line_to(cr, 12, 16);
        cairo_line_to(cr, 4, 20);
        cairo_close_path(cr);
        FillInk(cr, Color::Hex(0xd8dde8), 2);
        for (double s : {-1.0, 1.0}) {
            cairo_new_path(cr);
            cairo_move_to(cr, 12, 74);
            cairo_line_to(cr, 12 + s * 9, 84);
            cairo_line_to(cr, 12 + s * 9, 94);
            cairo_line_to(cr, 12, 86);
            cairo_close_path(cr);
            FillInk(cr, Color::Hex(0x4fa3ff), 1.8);
        }
        atlas.Add("arrow", std::move(img), 0.5, 0.5, k_ShotPpu);
    }
    {
        // Magic bolt: a burning orb with a flame tail behind it (towards the bottom).
        const int w = 48, h = 72;
        Surface img = NewImage(w, h);
        Context ctx = NewContext(img);
        cairo_t* cr = ctx.get();
        cairo_new_path(cr);
        cairo_move_to(cr, 10, 26);
        cairo_curve_to(cr, 8, 44, 20, 56, 24, 70);
        cairo_curve_to(cr, 28, 56, 40, 44, 38, 26);
        cairo_close_path(cr);
        // The gradient reaches zero alpha at y = 70, where the two curves meet, so the tail
        // dissolves at its tip.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 20, 0, 70);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.35, 0.55, 0.95);
        cairo_pattern_add_color_stop_rgba(p, 1, 0.7, 0.1, 0.6, 0);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        // The glow goes over the tail and under the orb, which hides the flat top of the flame.
        RadialSoft(cr, 24, 24, 22, 0.9);
        cairo_arc(cr, 24, 24, 12, 0, 2 * M_PI);
        FillInk(cr, Color::Hex(0xff3d7f), 2.2, 0.5, -0.2);
        cairo_arc(cr, 21, 21, 5, 0, 2 * M_PI);
        SetColor(cr, Color::Hex(0xffe0ef));
        cairo_fill(cr);
        // The pivot is the orb's centre: 1 - 24 / 72 is about 0.67. When the shot turns, the tail
        // swings around the orb.
        atlas.Add("magic_bolt", std::move(img), 0.5, 1 - 24.0 / h, k_ShotPpu);
    }
    {
        // Trail behind a shot: white, tinted by the game (white for arrows, red for magic).
        const int w = 16, h = 96;
        Surface img = NewImage(w, h);
        Context ctx = NewContext(img);
        cairo_t* cr = ctx.get();
        cairo_new_path(cr);
        cairo_move_to(cr, 8, 0);
        cairo_curve_to(cr, 16, 10, 12, 60, 8, 96);
        cairo_curve_to(cr, 4, 60, 0, 10, 8, 0);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.9);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        // The pivot is the middle of the top edge, the opaque end, so the trail extends backwards
        // from the point it is attached to.
        atlas.Add("trail", std::move(img), 0.5, 1.0, k_ShotPpu);
    }
    {
        Surface img = NewImage(64, 32);
        Context ctx = NewContext(img);
        DrawTroopShadow(ctx.get(), 32, 16, 28, 11);
        atlas.Add("troop_shadow", std::move(img), 0.5, 0.5, k_Ppu);
    }

    {
        // A hurt troop's health bar: an ink case, and a white fill the game tints with the troop's side
        // and shortens from the right, so its pivot is on its left end.
        Surface img = NewImage(100, 20);
        Context ctx = NewContext(img);
        RoundedRect(ctx.get(), 2, 2, 96, 16, 7);
        SetColor(ctx.get(), k_Ink.WithAlpha(0.85));
        cairo_fill(ctx.get());
        atlas.Add("health_bar_back", std::move(img), 0.5, 0.5, k_Ppu);
    }
    {
        // The fill is 90 x 10 against the case's 96 x 16, which leaves a rim of 3 pixels all
        // round. The case pivots on its centre and the fill on its left end, so the fill belongs
        // 45 pixels to the left of the case's position.
        Surface img = NewImage(90, 10);
        Context ctx = NewContext(img);
        RoundedRect(ctx.get(), 0, 0, 90, 10, 4);
        SetColor(ctx.get(), Color{1, 1, 1, 1});
        cairo_fill_preserve(ctx.get());
        // The lit upper half, as every fill of the art.
        cairo_clip(ctx.get());
        cairo_rectangle(ctx.get(), 0, 0, 90, 4);
        SetColor(ctx.get(), Color{1, 1, 1, 0.6});
        cairo_fill(ctx.get());
        atlas.Add("health_bar_fill", std::move(img), 0.0, 0.5, k_Ppu);
    }

    // Particles are white so effects can tint them.
    Particle(atlas, "particle_dot", 32,
             [](cairo_t* cr, double cx, double cy) { RadialSoft(cr, cx, cy, 15, 1.0); });
    Particle(atlas, "particle_spark", 48, [](cairo_t* cr, double cx, double cy) {
        // The glow's radius of 14 is less than the star's 22, so the tips stick out of it.
        RadialSoft(cr, cx, cy, 14, 0.7);
        Star(cr, cx, cy, 22, 4, 4);
        SetColor(cr, Color{1, 1, 1, 1});
        cairo_fill(cr);
    });
    Particle(atlas, "particle_smoke", 64, [](cairo_t* cr, double cx, double cy) {
        const double puffs[][3] = {{-8, 4, 16}, {8, 2, 17}, {0, -8, 18}, {-2, 8, 14}};
        // Each puff fades out towards its edge, so the radii are stretched by 1.4 (16 becomes
        // 22.4) to make neighbours overlap into one cloud.
        for (const auto& p : puffs) RadialSoft(cr, cx + p[0], cy + p[1], p[2] * 1.4, 0.75);
    });
    Particle(atlas, "particle_ring", 64, [](cairo_t* cr, double cx, double cy) {
        // A faint stroke 9 wide forms a halo from radius 21.5 to 30.5, inside the 32 available.
        // The solid stroke over it covers 24 to 28, and needs the circle again because stroking
        // clears the path.
        cairo_arc(cr, cx, cy, 26, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        cairo_set_line_width(cr, 9);
        cairo_stroke(cr);
        cairo_arc(cr, cx, cy, 26, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
    });
    Particle(atlas, "particle_star", 48, [](cairo_t* cr, double cx, double cy) {
        Star(cr, cx, cy, 20, 9, 5);
        SetColor(cr, Color{1, 1, 1, 1});
        cairo_fill(cr);
    });
}

}  // namespace artgen
