// Island decorations: plain land, the treasure island and the boss island each have a set.
#include "Artwork.h"

#include <cmath>
#include <functional>

namespace artgen {

namespace {

// Paints each island decoration on a canvas of its own and stores it in the atlas by name.
// PaintProps passes AddProp a canvas size and a drawing lambda; AddProp lays down the contact
// shadow, runs the lambda with the centre x and the ground line, then moves the image into the
// atlas. Shapes are measured upwards from the ground with y growing downwards, and are painted
// back to front. They share one Cairo context, so each shape has to leave the current path empty
// before the next begins.
constexpr double k_PropInk = 2.5;

// A prop stands on its pivot, the middle of its base; the canvas keeps `foot` pixels below
// the base for the contact shadow.
// `shadow` is the half-width of the soft shadow at the prop's foot; below zero, 0.3 of the width.
void AddProp(SpriteAtlas& atlas, const std::string& name, int w, int h, int foot,
             const std::function<void(cairo_t*, double cx, double ground)>& draw, double shadow = -1) {
    Surface img = NewImage(w, h);
    Context ctx = NewContext(img);
    cairo_t* cr = ctx.get();
    // A canvas 144 high with a foot of 8 puts the ground at y = 136.
    const double cx = w / 2.0, ground = h - foot;
    // Painted before the prop so that it lies underneath. With w = 64, foot = 8 and the default
    // shadow, the ellipse is 19.2 by 4.4 in half-axes before the blur.
    SoftShadow(
        cr, w, h, [&](cairo_t* c) { Ellipse(c, cx, ground, shadow < 0 ? w * 0.3 : shadow, foot * 0.55); },
        Color{0.1, 0.2, 0.1, 0.35}, 0, 0, 2);
    draw(cr, cx, ground);
    // The pivot's height is a fraction counted from the bottom edge: 8 / 144 is about 0.056.
    // Drawing must be finished by now, because the image handle is given away here.
    atlas.Add(name, std::move(img), 0.5, double(foot) / h, k_IslandPpu);
}

// A leaf from (x, y) along `angle` (radians, 0 = right, y down), drooping at the tip.
void Leaf(cairo_t* cr, double x, double y, double angle, double len, double width, double droop,
          const Color& color) {
    // The leaf is built in a turned frame whose x axis runs from stem to tip, so width and droop
    // are offsets along that frame's y axis. The restore at the end keeps the turn from reaching
    // the next shape.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, len * 0.3, -width, len * 0.75, -width * 0.6 + droop * 0.5, len, droop);
    cairo_curve_to(cr, len * 0.7, width * 0.5 + droop * 0.6, len * 0.3, width * 0.7, 0, 0);
    cairo_close_path(cr);
    FillInk(cr, color, k_PropInk, 0.3, -0.2);
    // Midrib.
    cairo_move_to(cr, len * 0.1, 0);
    // Runs from 10% to 92% of the length, stopping short of the tip so it does not run into the
    // outline there.
    cairo_curve_to(cr, len * 0.4, -width * 0.1, len * 0.7, droop * 0.3, len * 0.92, droop * 0.9);
    SetColor(cr, color.Shade(-0.35));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void Palm(cairo_t* cr, double cx, double ground, double height, double lean) {
    const double topX = cx + lean, topY = ground - height;
    // Trunk: a tapering curve made of rings.
    const int rings = 6;
    // Goes from the top ring down, so the flared upper rim of each lower ring covers the bottom
    // edge of the ring above it.
    for (int i = rings - 1; i >= 0; --i) {
        double t0 = double(i) / rings, t1 = double(i + 1) / rings;
        auto at = [&](double t, double& x, double& y) {
            // Squaring t keeps the trunk upright at the base and bends it towards the top: with a
            // lean of 12, the halfway point has moved just 3.
            x = cx + lean * t * t;
            y = ground - height * t;
        };
        double x0, y0, x1, y1;
        at(t0, x0, y0);
        at(t1, x1, y1);
        // Half-widths shrink from 7.5 at the ground to 4.5 at the crown. The extra pixel on the
        // upper edge below makes each ring flare.
        double w0 = 7.5 - 3 * t0, w1 = 7.5 - 3 * t1;
        cairo_new_path(cr);
        cairo_move_to(cr, x0 - w0, y0);
        cairo_line_to(cr, x1 - w1 - 1, y1 + 1);
        cairo_line_to(cr, x1 + w1 + 1, y1 + 1);
        cairo_line_to(cr, x0 + w0, y0);
        cairo_close_path(cr);
        FillInk(cr, Color::Hex(0xb9834c), 2, 0.3, -0.25);
    }
    // Fronds, back ones darker.
    const Color back = Color::Hex(0x3f9c3a), front = Color::Hex(0x5cc447);
    // Negative angles point up, as y grows downwards; -1.57 would be straight up.
    const double angles[] = {-2.7, -0.45, -1.9, -1.2};
    for (double a : angles) Leaf(cr, topX, topY, a, height * 0.62, 8, 6, back);
    // The two brown balls go between the back and front fronds, so the front ones can overlap
    // them.
    Ellipse(cr, topX - 4, topY + 4, 5, 5);
    FillInk(cr, Color::Hex(0x8a5a2b), 2);
    Ellipse(cr, topX + 4, topY + 5, 5, 5);
    FillInk(cr, Color::Hex(0x7a4d24), 2);
    // Longer than the back fronds and with more droop. The angles 0.15, 2.7 and 0.55 point below
    // the horizontal, which fills out the sides of the crown.
    const double fronts[] = {-3.05, 0.15, -2.4, -0.75, 2.7, 0.55};
    for (double a : fronts) Leaf(cr, topX, topY, a, height * 0.68, 9, 14, front);
}

// r is a scale, not the exact extent. With r = 20, the top blob is centred 19 above the ground
// with radius 14.4, so the leaves reach 33.4 high before ink.
void Bush(cairo_t* cr, double cx, double ground, double r, const Color& leaf, bool flowers) {
    struct B {
        double dx, dy, rr;
    };
    const B blobs[] = {
        {-r * 0.55, -r * 0.55, r * 0.62}, {r * 0.55, -r * 0.5, r * 0.6}, {0, -r * 0.95, r * 0.72}};
    // Stroke all blobs, then fill all: one outline around their union.
    for (const B& b : blobs) {
        // Starts each circle apart; without it a line would join one blob to the next.
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + b.dx, ground + b.dy, b.rr, 0, 2 * M_PI);
    }
    SetColor(cr, k_Ink);
    // Twice the usual ink width, because the fill below hides the inner half and leaves 2.5
    // showing around the union.
    cairo_set_line_width(cr, k_PropInk * 2);
    cairo_stroke(cr);
    // The stroke consumed the path, so the same circles are built again for the fill.
    for (const B& b : blobs) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + b.dx, ground + b.dy, b.rr, 0, 2 * M_PI);
    }
    // One gradient box for the whole bush, so the blobs read as a single lit mass and not as three
    // separate balls.
    ShadedFill(cr, leaf, cx - r, ground - 2 * r, cx + r, ground, 0.3, -0.3);
    // ShadedFill keeps the path; left in place, it would be filled again with the first highlight.
    cairo_new_path(cr);
    // Highlights on the upper left of each blob.
    for (const B& b : blobs) {
        Ellipse(cr, cx + b.dx - b.rr * 0.3, ground + b.dy - b.rr * 0.35, b.rr * 0.35, b.rr * 0.22);
        SetColor(cr, leaf.Shade(0.45).WithAlpha(0.7));
        cairo_fill(cr);
    }
    if (flowers) {
        // Flower offsets in units of r, paired by index with fy. Adding one means extending both
        // arrays and the loop bound of 5.
        const double fx[] = {-0.6, 0.1, 0.55, -0.15, 0.7};
        const double fy[] = {-0.6, -1.3, -0.7, -0.55, -0.35};
        for (int i = 0; i < 5; ++i) {
            double x = cx + fx[i] * r, y = ground + fy[i] * r;
            for (int k = 0; k < 5; ++k) {
                double a = k * 2 * M_PI / 5;
                // Petals of radius 2.4 sit 2.6 from the middle, 72 degrees apart, so neighbours
                // overlap. The yellow dot comes last and covers where they meet.
                cairo_new_path(cr);
                cairo_arc(cr, x + std::cos(a) * 2.6, y + std::sin(a) * 2.6, 2.4, 0, 2 * M_PI);
                SetColor(cr, Color::Hex(0xff7eb6));
                cairo_fill(cr);
            }
            cairo_arc(cr, x, y, 1.7, 0, 2 * M_PI);
            SetColor(cr, Color::Hex(0xffe066));
            cairo_fill(cr);
        }
    }
}

// Coordinates are fractions of w and h, so one outline serves any size. For 44 x 32 the crown is
// 2.2 left of cx and 32 up, and the flat base runs from cx - 22 to cx + 13.2.
void Rock(cairo_t* cr, double cx, double ground, double w, double h, const Color& stone) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx - w * 0.5, ground);
    cairo_curve_to(cr, cx - w * 0.55, ground - h * 0.6, cx - w * 0.3, ground - h, cx - w * 0.05, ground - h);
    cairo_curve_to(cr, cx + w * 0.25, ground - h * 1.02, cx + w * 0.5, ground - h * 0.7, cx + w * 0.52,
                   ground - h * 0.25);
    cairo_curve_to(cr, cx + w * 0.53, ground - h * 0.05, cx + w * 0.4, ground, cx + w * 0.3, ground);
    cairo_close_path(cr);
    FillInk(cr, stone, k_PropInk, 0.35, -0.35);
    // A facet line and a glint.
    cairo_move_to(cr, cx - w * 0.05, ground - h * 0.95);
    cairo_curve_to(cr, cx + w * 0.05, ground - h * 0.55, cx + w * 0.2, ground - h * 0.35, cx + w * 0.45,
                   ground - h * 0.3);
    // Derived from the stone colour, so the facet suits whatever shade the caller picks.
    SetColor(cr, stone.Shade(-0.35).WithAlpha(0.8));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    // Placed on the upper left, the side the gradient lights.
    Ellipse(cr, cx - w * 0.25, ground - h * 0.7, w * 0.1, h * 0.08);
    SetColor(cr, stone.Shade(0.6).WithAlpha(0.8));
    cairo_fill(cr);
}

// The two ends must differ, since the direction is divided by the length between them.
void Bone(cairo_t* cr, double x0, double y0, double x1, double y1, double r) {
    const double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    // The normal to the shaft, scaled to half its thickness: r = 5 gives 2.75, a shaft 5.5 wide.
    // Knob centres lie 1.2 times as far out, two at each end.
    const double nx = -dy / len * r * 0.55, ny = dx / len * r * 0.55;
    // Kept as a lambda because the outline is needed twice: the ink stroke consumes it before the
    // fill.
    auto shape = [&]() {
        cairo_new_path(cr);
        cairo_move_to(cr, x0 + nx, y0 + ny);
        cairo_line_to(cr, x1 + nx, y1 + ny);
        cairo_line_to(cr, x1 - nx, y1 - ny);
        cairo_line_to(cr, x0 - nx, y0 - ny);
        cairo_close_path(cr);
        for (double s : {-1.0, 1.0}) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, x0 + nx * s * 1.2, y0 + ny * s * 1.2, r * 0.7, 0, 2 * M_PI);
            cairo_new_sub_path(cr);
            cairo_arc(cr, x1 + nx * s * 1.2, y1 + ny * s * 1.2, r * 0.7, 0, 2 * M_PI);
        }
    };
    shape();
    SetColor(cr, k_Ink);
    cairo_set_line_width(cr, k_PropInk * 2);
    cairo_stroke(cr);
    shape();
    // Taking the minimum and maximum keeps the light at the upper left whichever way the bone
    // points.
    ShadedFill(cr, Color::Hex(0xf2ead6), std::min(x0, x1) - r, std::min(y0, y1) - r, std::max(x0, x1) + r,
               std::max(y0, y1) + r, 0.3, -0.3);
    cairo_new_path(cr);
}

void Skull(cairo_t* cr, double cx, double cy, double r, const Color& bone) {
    cairo_new_path(cr);
    // Sweeps from 153 degrees over the top to 27 degrees, leaving the bottom open for the jaw. It
    // ends on the right, so the jaw corners must follow right then left or the outline would cross
    // itself.
    cairo_arc(cr, cx, cy, r, M_PI * 0.85, M_PI * 2.15);
    cairo_line_to(cr, cx + r * 0.55, cy + r * 1.05);
    cairo_line_to(cr, cx - r * 0.55, cy + r * 1.05);
    cairo_close_path(cr);
    FillInk(cr, bone, k_PropInk, 0.35, -0.3);
    // One pass per side; s mirrors the eye socket around cx. For r = 12 each lies 4.8 from the
    // middle.
    for (double s : {-1.0, 1.0}) {
        Ellipse(cr, cx + s * r * 0.4, cy + r * 0.1, r * 0.27, r * 0.3);
        SetColor(cr, k_Ink);
        cairo_fill(cr);
    }
    cairo_move_to(cr, cx, cy + r * 0.45);
    cairo_line_to(cr, cx - r * 0.12, cy + r * 0.65);
    cairo_line_to(cr, cx + r * 0.12, cy + r * 0.65);
    cairo_close_path(cr);
    SetColor(cr, k_Ink);
    cairo_fill(cr);
    // Three tooth lines gathered into one path. They take the ink colour still set from the nose.
    for (int i = -1; i <= 1; ++i) {
        cairo_move_to(cr, cx + i * r * 0.22, cy + r * 0.8);
        cairo_line_to(cr, cx + i * r * 0.22, cy + r * 1.05);
    }
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

void Banner(cairo_t* cr, double cx, double ground, double height, const Color& cloth, const Color& pole,
            bool tattered) {
    // Pole.
    RoundedRect(cr, cx - 3, ground - height, 6, height, 3);
    FillInk(cr, pole, 2);
    // Cloth hanging from a cross bar, waving.
    const double top = ground - height + 8, w = height * 0.42, len = height * 0.55;
    cairo_new_path(cr);
    cairo_move_to(cr, cx + 2, top);
    cairo_curve_to(cr, cx + w * 0.4, top - 4, cx + w * 0.7, top + 4, cx + w, top);
    if (tattered) {
        // Goes back from right to left along the hem, alternating between about 0.8 and 1.05 of
        // the length to make torn points.
        cairo_line_to(cr, cx + w + 2, top + len);
        cairo_line_to(cr, cx + w * 0.8, top + len * 0.8);
        cairo_line_to(cr, cx + w * 0.62, top + len * 1.05);
        cairo_line_to(cr, cx + w * 0.45, top + len * 0.82);
        cairo_line_to(cr, cx + w * 0.25, top + len * 1.02);
        cairo_line_to(cr, cx + 2, top + len * 0.85);
    } else {
        cairo_line_to(cr, cx + w, top + len);
        // The hem rises to three quarters of the length in the middle, which leaves two tails.
        cairo_line_to(cr, cx + w * 0.5 + 1, top + len * 0.75);
        cairo_line_to(cr, cx + 2, top + len);
    }
    cairo_close_path(cr);
    FillInk(cr, cloth, k_PropInk, 0.3, -0.3);
    // Finial.
    cairo_arc(cr, cx, ground - height, 4.5, 0, 2 * M_PI);
    FillInk(cr, Color::Hex(0xffd23f), 2);
}

// The panel inset is a fixed 5 pixels a side, so s has to be more than 10. At 34 the inner square
// is 24 wide.
void Crate(cairo_t* cr, double cx, double ground, double s) {
    RoundedRect(cr, cx - s / 2, ground - s, s, s, 3);
    FillInk(cr, Color::Hex(0xc98b4c), k_PropInk);
    SetColor(cr, Color::Hex(0x8a5a2b));
    cairo_set_line_width(cr, 2);
    cairo_rectangle(cr, cx - s / 2 + 5, ground - s + 5, s - 10, s - 10);
    cairo_move_to(cr, cx - s / 2 + 5, ground - s + 5);
    cairo_line_to(cr, cx + s / 2 - 5, ground - 5);
    cairo_stroke(cr);
}

void Barrel(cairo_t* cr, double cx, double ground, double w, double h) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx - w * 0.42, ground);
    // The controls lie at 0.58 of the width but the curve reaches about 0.54, so w = 30 bulges to
    // 16.2 from the centre.
    cairo_curve_to(cr, cx - w * 0.58, ground - h * 0.35, cx - w * 0.58, ground - h * 0.65, cx - w * 0.42,
                   ground - h);
    cairo_line_to(cr, cx + w * 0.42, ground - h);
    cairo_curve_to(cr, cx + w * 0.58, ground - h * 0.65, cx + w * 0.58, ground - h * 0.35, cx + w * 0.42,
                   ground);
    cairo_close_path(cr);
    FillInk(cr, Color::Hex(0xb87845), k_PropInk);
    // The hoops end at 0.53 of the width, a little past the sides at these heights, so they cover
    // the outline and seem to wrap round.
    for (double t : {0.22, 0.78}) {
        cairo_move_to(cr, cx - w * 0.53, ground - h * t);
        cairo_line_to(cr, cx + w * 0.53, ground - h * t);
    }
    SetColor(cr, Color::Hex(0x6b6f7a));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Drawn after the body so the lid hides its straight top edge.
    Ellipse(cr, cx, ground - h, w * 0.42, 3.5);
    FillInk(cr, Color::Hex(0xd9a066), 2);
}

void CoinStack(cairo_t* cr, double cx, double ground, int count) {
    for (int i = 0; i < count; ++i) {
        // The remainder gives a fixed, uneven wobble: for i = 0 to 4 the shifts are -1.6, 0, 1.6,
        // -0.8 and 0.8. Building upwards lets each coin cover part of the one below.
        double y = ground - 4 - i * 4.5, x = cx + ((i * 37) % 5 - 2) * 0.8;
        Ellipse(cr, x, y, 10, 4.5);
        FillInk(cr, Color::Hex(0xf7c531), 1.8, 0.35, -0.2);
    }
    // A loose coin beside the pile, drawn whatever the count is.
    Ellipse(cr, cx + 14, ground - 3, 8, 3.6);
    FillInk(cr, Color::Hex(0xf7c531), 1.8, 0.35, -0.2);
}

void Gems(cairo_t* cr, double cx, double ground) {
    struct G {
        double dx, h, w, tilt;
        Color c;
    };
    // Array order is paint order, so the tall upright gem comes last and stands in front. w is a
    // half-width, and the outer tilts lean away from the middle.
    const G gems[] = {{-9, 22, 9, -0.25, Color::Hex(0x4fd1ff)},
                      {8, 20, 8, 0.3, Color::Hex(0xb06bff)},
                      {0, 30, 10, 0, Color::Hex(0x5ce6b0)}};
    for (const G& g : gems) {
        cairo_save(cr);
        // Moving the origin to the gem's foot makes the tilt turn about the ground, so the base
        // stays in place.
        cairo_translate(cr, cx + g.dx, ground);
        cairo_rotate(cr, g.tilt);
        cairo_new_path(cr);
        cairo_move_to(cr, -g.w, 0);
        cairo_line_to(cr, -g.w, -g.h * 0.7);
        cairo_line_to(cr, 0, -g.h);
        cairo_line_to(cr, g.w, -g.h * 0.7);
        cairo_line_to(cr, g.w, 0);
        cairo_close_path(cr);
        FillInk(cr, g.c, 2, 0.4, -0.3);
        cairo_move_to(cr, 0, -g.h);
        cairo_line_to(cr, 0, 0);
        SetColor(cr, g.c.Shade(0.55).WithAlpha(0.8));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

}  // namespace

// Each lambda runs inside its AddProp call, so it can use the context and coordinates it is given
// directly. A shape that grows past its canvas is cut at the edge, so enlarge the canvas along
// with the drawing.
void PaintProps(SpriteAtlas& atlas) {
    // Plain land.
    // The palms' canvases hold their fronds whole; their shadows keep the trunk's size.
    AddProp(
        atlas, "prop_00", 128, 144, 8, [](cairo_t* cr, double cx, double g) { Palm(cr, cx - 6, g, 74, 12); },
        28.8);
    // Leans the other way. Starting at cx + 4 with a lean of -8 puts the crown at cx - 4, so trunk
    // and crown straddle the centre. The default shadow would be 28.8 here.
    AddProp(
        atlas, "prop_01", 96, 104, 8, [](cairo_t* cr, double cx, double g) { Palm(cr, cx + 4, g, 50, -8); },
        24);
    AddProp(atlas, "prop_02", 64, 56, 8,
            [](cairo_t* cr, double cx, double g) { Bush(cr, cx, g, 20, Color::Hex(0x4fb845), false); });
    AddProp(atlas, "prop_03", 64, 52, 8,
            [](cairo_t* cr, double cx, double g) { Rock(cr, cx, g, 44, 32, Color::Hex(0xa3a8b8)); });
    AddProp(atlas, "prop_04", 64, 44, 8, [](cairo_t* cr, double cx, double g) {
        Rock(cr, cx - 9, g, 30, 22, Color::Hex(0x9aa0b2));
        // One pixel lower and painted second, so the small rock looks nearer than the large one.
        Rock(cr, cx + 13, g + 1, 20, 14, Color::Hex(0xb1b5c4));
    });
    AddProp(atlas, "prop_05", 64, 56, 8,
            [](cairo_t* cr, double cx, double g) { Bush(cr, cx, g, 19, Color::Hex(0x46a84a), true); });
    AddProp(
        atlas, "prop_06", 56, 44, 6,
        [](cairo_t* cr, double cx, double g) {
            // Tall grass: blades fanning out from one clump.
            for (int i = -3; i <= 3; ++i) {
                // Seven blades fan out from straight up in steps of 0.28 radians, reaching 0.84
                // (about 48 degrees) on either side.
                double a = -M_PI / 2 + i * 0.28;
                // The middle blade is 30 long and the outermost 21, which rounds off the clump.
                double len = 30 - std::abs(i) * 3;
                cairo_new_path(cr);
                cairo_move_to(cr, cx + i * 2.5 - 3, g);
                QuadTo(cr, cx + i * 2.5 + std::cos(a) * len * 0.5, g + std::sin(a) * len * 0.6,
                       cx + i * 2.5 + std::cos(a) * len, g + std::sin(a) * len);
                // Returns from the tip to the other side of the base, 6 pixels from the start. It
                // relies on the current point left by the first curve.
                QuadTo(cr, cx + i * 2.5 + std::cos(a) * len * 0.5 + 3, g + std::sin(a) * len * 0.5,
                       cx + i * 2.5 + 3, g);
                cairo_close_path(cr);
                // A negative odd i has remainder -1, which still counts as true, so the two greens
                // alternate across the whole fan.
                FillInk(cr, Color::Hex(i % 2 ? 0x6fcf4f : 0x54b13f), 1.8);
            }
        },
        14.4);
    AddProp(atlas, "prop_07", 56, 48, 6, [](cairo_t* cr, double cx, double g) {
        // Two toadstools.
        struct M {
            double dx, h, r;
        };
        for (const M& m : {M{-9, 18, 11}, M{11, 12, 8}}) {
            RoundedRect(cr, cx + m.dx - m.r * 0.35, g - m.h, m.r * 0.7, m.h, 3);
            FillInk(cr, Color::Hex(0xfff2dc), 2);
            cairo_new_path(cr);
            // With y downwards, the sweep from pi to 2 pi is the upper half circle. Its flat edge
            // lies 2 below the stem's top, so the cap hides that end.
            cairo_arc(cr, cx + m.dx, g - m.h + 2, m.r, M_PI, 2 * M_PI);
            cairo_close_path(cr);
            FillInk(cr, Color::Hex(0xe8433a), 2.2);
            for (double s : {-0.45, 0.3}) {
                cairo_arc(cr, cx + m.dx + s * m.r, g - m.h - m.r * 0.35, m.r * 0.18, 0, 2 * M_PI);
                SetColor(cr, Color::Hex(0xffffff));
                cairo_fill(cr);
            }
        }
    });
    AddProp(atlas, "prop_08", 64, 52, 6, [](cairo_t* cr, double cx, double g) {
        // Broad-leaved plant.
        const double angles[] = {-2.6, -0.55, -2.05, -1.1, -1.57};
        // The outer leaves come first and the upright one last, so it lies over the others.
        for (double a : angles) Leaf(cr, cx, g - 2, a, 30, 8, -2, Color::Hex(0x3fae5a));
    });
    AddProp(atlas, "prop_09", 56, 36, 6, [](cairo_t* cr, double cx, double g) {
        // A starfish and a shell washed up.
        Star(cr, cx - 9, g - 9, 11, 5, 5, 0.2);
        FillInk(cr, Color::Hex(0xff8a5c), 2);
        cairo_new_path(cr);
        cairo_move_to(cr, cx + 6, g - 2);
        cairo_curve_to(cr, cx + 6, g - 20, cx + 24, g - 20, cx + 24, g - 2);
        cairo_close_path(cr);
        FillInk(cr, Color::Hex(0xffd9e6), 2);
        // Ribs spread from one point at the base to x offsets of 10.5, 15 and 19.5, ending near
        // the top of the shell.
        for (int i = 1; i < 4; ++i) {
            cairo_move_to(cr, cx + 15, g - 2);
            cairo_line_to(cr, cx + 6 + i * 4.5, g - 14);
        }
        SetColor(cr, Color::Hex(0xd88aa5));
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
    });
    AddProp(atlas, "prop_10", 56, 64, 6, [](cairo_t* cr, double cx, double g) {
        // Sign post.
        RoundedRect(cr, cx - 3, g - 46, 6, 46, 2);
        FillInk(cr, Color::Hex(0xa87040), 2);
        // The board covers the post except for its top 2 pixels. Its right-hand tip is at g - 36,
        // halfway between the upper and lower edges.
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 20, g - 44);
        cairo_line_to(cr, cx + 16, g - 44);
        cairo_line_to(cr, cx + 24, g - 36);
        cairo_line_to(cr, cx + 16, g - 28);
        cairo_line_to(cr, cx - 20, g - 28);
        cairo_close_path(cr);
        FillInk(cr, Color::Hex(0xd9a066), k_PropInk);
        SetColor(cr, Color::Hex(0x8a5a2b));
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, cx - 13, g - 36);
        cairo_line_to(cr, cx + 12, g - 36);
        cairo_stroke(cr);
    });

    // Treasure island.
    AddProp(atlas, "boss_prop_00", 56, 44, 6,
            [](cairo_t* cr, double cx, double g) { CoinStack(cr, cx - 5, g, 5); });
    AddProp(atlas, "boss_prop_01", 56, 52, 6, [](cairo_t* cr, double cx, double g) {
        // Sack of coins.
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 6, g - 30);
        cairo_curve_to(cr, cx - 26, g - 20, cx - 24, g, cx - 4, g);
        cairo_line_to(cr, cx + 6, g);
        cairo_curve_to(cr, cx + 24, g, cx + 26, g - 20, cx + 6, g - 30);
        cairo_close_path(cr);
        FillInk(cr, Color::Hex(0xc9a36b), k_PropInk);
        // A small four-pointed star serves as the gathered cloth above the neck, and the red tie
        // is then drawn across its lower part.
        Star(cr, cx, g - 32, 9, 4, 4, 0.3);
        FillInk(cr, Color::Hex(0xc9a36b), 2);
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 7, g - 28);
        cairo_line_to(cr, cx + 7, g - 28);
        SetColor(cr, Color::Hex(0x8a2f2f));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        cairo_arc(cr, cx, g - 13, 6.5, 0, 2 * M_PI);
        FillInk(cr, Color::Hex(0xf7c531), 1.8);
    });
    AddProp(atlas, "boss_prop_02", 56, 48, 6, [](cairo_t* cr, double cx, double g) { Crate(cr, cx, g, 34); });
    AddProp(atlas, "boss_prop_03", 48, 52, 6,
            [](cairo_t* cr, double cx, double g) { Barrel(cr, cx, g, 30, 38); });
    AddProp(atlas, "boss_prop_04", 56, 48, 6, [](cairo_t* cr, double cx, double g) { Gems(cr, cx, g); });
    AddProp(atlas, "boss_prop_05", 48, 56, 6, [](cairo_t* cr, double cx, double g) {
        // Golden vase.
        cairo_new_path(cr);
        // Climbs the left side from foot to lip, then comes down the right with mirrored offsets.
        // A change on one side needs its twin on the other to keep the vase symmetrical.
        cairo_move_to(cr, cx - 8, g);
        cairo_curve_to(cr, cx - 22, g - 14, cx - 14, g - 30, cx - 6, g - 34);
        cairo_line_to(cr, cx - 9, g - 42);
        cairo_line_to(cr, cx + 9, g - 42);
        cairo_line_to(cr, cx + 6, g - 34);
        cairo_curve_to(cr, cx + 14, g - 30, cx + 22, g - 14, cx + 8, g);
        cairo_close_path(cr);
        FillInk(cr, Color::Hex(0xf2b933), k_PropInk, 0.4, -0.3);
        // The body is about 15 pixels from centre to edge at this height, so the band ends at its
        // outline.
        cairo_move_to(cr, cx - 15, g - 20);
        cairo_line_to(cr, cx + 15, g - 20);
        SetColor(cr, Color::Hex(0xb5471d));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    });
    AddProp(atlas, "boss_prop_06", 56, 80, 6, [](cairo_t* cr, double cx, double g) {
        // The pole stands 10 left of centre because the cloth extends to the right; the pair then
        // roughly fills the middle of the canvas.
        Banner(cr, cx - 10, g, 66, Color::Hex(0x3d8cff), Color::Hex(0xa87040), false);
    });
    AddProp(atlas, "boss_prop_07", 64, 72, 6, [](cairo_t* cr, double cx, double g) {
        // Trophy cup: the rare find of the treasure island.
        RoundedRect(cr, cx - 16, g - 10, 32, 10, 3);
        FillInk(cr, Color::Hex(0x8a5a2b), 2);
        // Reaches down to g - 9, one pixel into the base, so no gap shows between them.
        RoundedRect(cr, cx - 4, g - 24, 8, 15, 2);
        FillInk(cr, Color::Hex(0xf2b933), 2);
        for (double s : {-1.0, 1.0}) {
            cairo_new_path(cr);
            cairo_arc(cr, cx + s * 17, g - 44, 8, 0, 2 * M_PI);
            SetColor(cr, k_Ink);
            cairo_set_line_width(cr, 7);
            // The path is kept so the narrower gold stroke follows the same ring, leaving 2 pixels
            // of ink on each side. The bowl is painted later and hides the inner part of both
            // handles.
            cairo_stroke_preserve(cr);
            SetColor(cr, Color::Hex(0xf2b933));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 20, g - 58);
        cairo_line_to(cr, cx + 20, g - 58);
        cairo_curve_to(cr, cx + 20, g - 34, cx + 8, g - 24, cx, g - 24);
        cairo_curve_to(cr, cx - 8, g - 24, cx - 20, g - 34, cx - 20, g - 58);
        cairo_close_path(cr);
        FillInk(cr, Color::Hex(0xf7c531), k_PropInk, 0.45, -0.3);
        Star(cr, cx, g - 44, 7, 3, 5);
        SetColor(cr, Color::Hex(0xfff4b0));
        cairo_fill(cr);
    });

    // Boss island.
    AddProp(atlas, "boss2_prop_00", 56, 88, 6, [](cairo_t* cr, double cx, double g) {
        Banner(cr, cx - 10, g, 74, Color::Hex(0xc0282d), Color::Hex(0x4a3a3a), true);
        // Drawn after the banner, near the middle of the cloth's width, so it reads as an emblem
        // on it.
        Skull(cr, cx + 6, g - 54, 6, Color::Hex(0xf2ead6));
    });
    AddProp(atlas, "boss2_prop_01", 48, 88, 6, [](cairo_t* cr, double cx, double g) {
        // Skull totem.
        RoundedRect(cr, cx - 5, g - 60, 10, 60, 3);
        FillInk(cr, Color::Hex(0x6b4a3a), 2);
        for (double s : {-1.0, 1.0}) {
            cairo_new_path(cr);
            // Both roots of the horn lie within 11 pixels of (cx, g - 66), so the upper skull,
            // drawn afterwards with that radius, hides where they end.
            cairo_move_to(cr, cx + s * 8, g - 66);
            QuadTo(cr, cx + s * 22, g - 70, cx + s * 20, g - 84);
            QuadTo(cr, cx + s * 16, g - 72, cx + s * 4, g - 70);
            cairo_close_path(cr);
            FillInk(cr, Color::Hex(0xe8dcc0), 2);
        }
        Skull(cr, cx, g - 66, 11, Color::Hex(0xf2ead6));
        Skull(cr, cx, g - 34, 8, Color::Hex(0xe0d4b8));
    });
    AddProp(atlas, "boss2_prop_02", 64, 40, 6, [](cairo_t* cr, double cx, double g) {
        Bone(cr, cx - 20, g - 6, cx + 12, g - 14, 5);
        // Painted whole over the first bone, so its ink outline separates the two where they
        // cross.
        Bone(cr, cx - 8, g - 20, cx + 20, g - 4, 5);
    });
    AddProp(atlas, "boss2_prop_03", 48, 40, 6,
            [](cairo_t* cr, double cx, double g) { Skull(cr, cx, g - 20, 12, Color::Hex(0xf2ead6)); });
    AddProp(atlas, "boss2_prop_04", 72, 88, 6, [](cairo_t* cr, double cx, double g) {
        // Dead tree: bare branches.
        auto limb = [&](double x0, double y0, double x1, double y1, double w) {
            cairo_move_to(cr, x0, y0);
            cairo_line_to(cr, x1, y1);
            SetColor(cr, k_Ink);
            // Five wider than the wood stroke, which leaves 2.5 of ink on each side, the same as
            // k_PropInk.
            cairo_set_line_width(cr, w + 5);
            cairo_stroke(cr);
        };
        auto fill = [&](double x0, double y0, double x1, double y1, double w) {
            cairo_move_to(cr, x0, y0);
            cairo_line_to(cr, x1, y1);
            SetColor(cr, Color::Hex(0x7a6458));
            cairo_set_line_width(cr, w);
            cairo_stroke(cr);
        };
        struct L {
            double x0, y0, x1, y1, w;
        };
        // The trunk comes first, and the branches begin on or near a limb listed before them. When
        // a limb is moved, the starts that rest on it have to follow.
        const L limbs[] = {{cx, g, cx - 2, g - 50, 10},          {cx - 2, g - 40, cx - 22, g - 62, 5},
                           {cx - 2, g - 50, cx + 14, g - 72, 5}, {cx - 14, g - 52, cx - 24, g - 50, 3},
                           {cx + 8, g - 64, cx + 22, g - 64, 3}, {cx, g - 30, cx + 18, g - 44, 4}};
        // Ink for the whole tree goes down before any wood, so the joints merge instead of showing
        // dark lines across them.
        for (const L& l : limbs) limb(l.x0, l.y0, l.x1, l.y1, l.w);
        for (const L& l : limbs) fill(l.x0, l.y0, l.x1, l.y1, l.w);
    });
    AddProp(atlas, "boss2_prop_05", 64, 64, 6, [](cairo_t* cr, double cx, double g) {
        // Jagged dark rock.
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 24, g);
        cairo_line_to(cr, cx - 18, g - 26);
        cairo_line_to(cr, cx - 10, g - 20);
        cairo_line_to(cr, cx - 2, g - 50);
        cairo_line_to(cr, cx + 8, g - 24);
        cairo_line_to(cr, cx + 16, g - 34);
        cairo_line_to(cr, cx + 24, g);
        cairo_close_path(cr);
        FillInk(cr, Color::Hex(0x5a4f6e), k_PropInk, 0.3, -0.35);
        // The crack begins 2 below the peak at g - 50, so it starts inside the outline.
        cairo_move_to(cr, cx - 2, g - 48);
        cairo_line_to(cr, cx + 2, g - 10);
        SetColor(cr, Color::Hex(0x8a7fa6));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    });
    AddProp(atlas, "boss2_prop_06", 64, 56, 6, [](cairo_t* cr, double cx, double g) {
        // Sharpened stakes.
        for (int i = -2; i <= 2; ++i) {
            // Shaft heights run 26, 32, 38, 32, 26 from left to right. The point adds 9 more, so
            // the middle stake stands 47 tall.
            double x = cx + i * 10, h = 38 - std::abs(i) * 6;
            cairo_save(cr);
            cairo_translate(cr, x, g);
            // Turns each stake about its foot, up to 0.24 radians outwards at the ends.
            cairo_rotate(cr, i * 0.12);
            cairo_new_path(cr);
            cairo_move_to(cr, -4, 0);
            cairo_line_to(cr, -4, -h);
            cairo_line_to(cr, 0, -h - 9);
            cairo_line_to(cr, 4, -h);
            cairo_line_to(cr, 4, 0);
            cairo_close_path(cr);
            FillInk(cr, Color::Hex(0x9a6a44), 2);
            cairo_restore(cr);
        }
        cairo_move_to(cr, cx - 24, g - 14);
        cairo_line_to(cr, cx + 24, g - 14);
        SetColor(cr, k_Ink);
        cairo_set_line_width(cr, 5);
        // The rope is added after the stakes so it crosses in front of them. Keeping the path lets
        // the 2.5 wide strand sit inside the 5 wide ink.
        cairo_stroke_preserve(cr);
        SetColor(cr, Color::Hex(0xc9a36b));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
    });
}

}  // namespace artgen
