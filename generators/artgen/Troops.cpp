// Troop frames: one posable cartoon figure per kind, drawn facing left, in every pose.
#include "Artwork.h"

#include <cmath>

namespace artgen {

namespace {

// A frame is 1.25 units square with the feet on the pivot; the game shows a troop at its
// roster scale x 0.4, so sizes between kinds come from the roster, not from the drawing.
constexpr int k_Frame = 160;
// The 1.25 units above hold while this is 128 pixels per unit, since 160 / 128 = 1.25. PaintTroops
// multiplies it by the density, so a denser image keeps its size in the world.
constexpr int k_FramePpu = k_IslandPpu;
// PaintFrame moves the drawing origin to this line and PaintTroops uses the same line as the
// pivot, so both must change together. In figure coordinates the ground is therefore y = 0 and
// everything above it is negative.
constexpr double k_Ground = 144;  // feet line in the frame, 16 px above the bottom
// The boss is shown 3x larger, so its frames carry twice the pixels for the same size.
constexpr int k_BossDensity = 2;
// Limb strokes its ink wider than its colour by twice this value, so the rim shows on both sides.
constexpr double k_InkW = 2.6;  // outline width of figures

// The role picks the body proportions, headgear, weapon and attack frames. The side is a separate
// flag in Kit, so drawing code often has to test both.
enum class Role { Melee, Archer, Mage, Boss };

// Kits() fills this by position, so a new or moved field means changing every row there. Name
// becomes the prefix of the sprite names and has to stay unique, because SpriteAtlas::Add throws
// on a duplicate.
struct Kit {
    std::string Name;
    bool Player;
    Role Kind;
    // Some tests ask for 2 and others for 1, so any other value mixes the two looks: an archer of
    // level 3 would get the feathered hat of level 2 but the plain bow of level 1.
    int Level;  // 1 or 2
};

// Everything that can differ between two frames of one kit. FramesOf copies a base pose and
// overrides a few fields, so a new field needs a default that leaves the existing frames as they
// are. Angles are in radians and go through Dir.
struct Pose {
    double Bob = 0;       // body offset, negative is up
    double LegFront = 0;  // leg swing in radians, positive swings forward (left)
    double LegBack = 0;
    double Lean = 0;       // torso lean, positive is forward
    double Arm = 0.45;     // weapon arm, 0 hangs down, pi/2 points forward, pi straight up
    // Measured from straight down, not from the arm: changing Arm moves the hand but does not turn
    // the weapon. Both still turn with Lean, since they are drawn inside the leaning upper body.
    double Weapon = 2.3;   // weapon direction, same convention
    double Offhand = 0.9;  // shield or bow arm
    // Read by the bow, the archer's string hand and the staff. Melee and boss poses may carry a
    // value, as idle_1 does, without any effect.
    double Draw = 0;       // bowstring pull or staff glow, 0..1
    double Fall = 0;       // death, 0 standing .. 1 lying on the back
    double Flash = 0;      // white of being hit
    double Alpha = 1;
    // Eyes tests Dead before Hurt, so crossed eyes win if both are set.
    bool Hurt = false;    // squeezed eyes
    bool Dead = false;    // crossed eyes
    bool Loosed = false;  // arrow has left the bow
    double Swoosh = 0;    // strength of the swing trail
};

// PaletteOf fills the colours by position, so the order here and in its three lists must match.
struct Palette {
    Color Main, Dark, Light, Metal, Trim, Skin, Boots;
};

Palette PaletteOf(const Kit& k) {
    // The boss has to be tested before the side: its Player flag is false, so it would otherwise
    // get the ordinary enemy colours. For the other kits the level changes only Trim.
    if (k.Kind == Role::Boss)
        return {Color::Hex(0x8e1f2f), Color::Hex(0x5a1424), Color::Hex(0xd94a4a), Color::Hex(0x5e5870),
                Color::Hex(0xf7c531), Color::Hex(0xb8404a), Color::Hex(0x3a2a2a)};
    if (k.Player)
        return {Color::Hex(0x3d8cff),
                Color::Hex(0x2657b8),
                Color::Hex(0x9ccaff),
                Color::Hex(0xd3dcea),
                k.Level == 2 ? Color::Hex(0xf7c531) : Color::Hex(0x9ccaff),
                Color::Hex(0xffd3ab),
                Color::Hex(0x6b4a33)};
    return {Color::Hex(0xe23d3a),
            Color::Hex(0x9a1f2e),
            Color::Hex(0xff8a78),
            Color::Hex(0x6e6680),
            k.Level == 2 ? Color::Hex(0xf7c531) : Color::Hex(0x4a4458),
            Color::Hex(0xb9a3cf),
            Color::Hex(0x3e3446)};
}

// Thick rounded stroke with an ink rim: arms, legs, hafts.
void Limb(cairo_t* cr, double x0, double y0, double x1, double y1, double w, const Color& c) {
    // Starting a new path drops points left over from earlier drawing, which would otherwise be
    // stroked as part of this limb.
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    // Ink goes first and wider, then the colour covers its middle: a limb of width 8 gets a 13.2
    // wide ink stroke, leaving 2.6 on each side. No line cap is set here, so the ends take
    // whatever cap the context has.
    SetColor(cr, k_Ink);
    cairo_set_line_width(cr, w + 2 * k_InkW);
    cairo_stroke(cr);
    // The line is laid out again because cairo_stroke clears the path.
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    SetColor(cr, c);
    cairo_set_line_width(cr, w);
    cairo_stroke(cr);
}

void Ball(cairo_t* cr, double x, double y, double r, const Color& c, double ink = k_InkW) {
    cairo_new_path(cr);
    // cairo_arc joins an existing current point to the start of the arc with a line, so the new
    // path above is what keeps the ball free of a stray spoke.
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    FillInk(cr, c, ink, 0.35, -0.25);
}

// Unit vector of an arm/weapon angle: 0 is down, pi/2 forward (left), pi up.
void Dir(double a, double& dx, double& dy) {
    // The sine is negated because figures face left, towards negative x, while the cosine keeps
    // its sign because y grows downwards. An angle of 2.6, the melee idle weapon, gives about
    // (-0.52, -0.86): up and forward.
    dx = -std::sin(a);
    dy = std::cos(a);
}

// --- weapons, drawn from the hand (hx, hy) along angle a ---

void Sword(cairo_t* cr, double hx, double hy, double a, double len, double w, const Palette& p, bool grand) {
    double dx, dy;
    Dir(a, dx, dy);
    // The normal is the direction turned by a quarter. Every point of the weapon is the hand plus
    // a distance along d plus a distance along n, so the shape is described once and follows any
    // angle. The other angled weapons use the same pair.
    const double nx = -dy, ny = dx;
    // Blade.
    cairo_new_path(cr);
    // The outline goes up one side, through the point at len and down the other side. It starts 6
    // pixels from the hand, and the guard at 5 pixels is drawn later to cover that blunt end.
    cairo_move_to(cr, hx + dx * 6 + nx * w / 2, hy + dy * 6 + ny * w / 2);
    cairo_line_to(cr, hx + dx * (len - 6) + nx * w / 2, hy + dy * (len - 6) + ny * w / 2);
    cairo_line_to(cr, hx + dx * len, hy + dy * len);
    cairo_line_to(cr, hx + dx * (len - 6) - nx * w / 2, hy + dy * (len - 6) - ny * w / 2);
    cairo_line_to(cr, hx + dx * 6 - nx * w / 2, hy + dy * 6 - ny * w / 2);
    cairo_close_path(cr);
    FillInk(cr, Color::Hex(0xe8eef7), k_InkW, 0.4, -0.3);
    cairo_move_to(cr, hx + dx * 8, hy + dy * 8);
    cairo_line_to(cr, hx + dx * (len - 8), hy + dy * (len - 8));
    SetColor(cr, Color::Hex(0xaab4c6));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Guard and grip.
    const Color guard = grand ? p.Trim : Color::Hex(0x8a5a2b);
    // The guard reaches w + 3 to each side, so it always sticks out past the blade, whose half
    // width is w / 2.
    Limb(cr, hx + dx * 5 + nx * (w + 3), hy + dy * 5 + ny * (w + 3), hx + dx * 5 - nx * (w + 3),
         hy + dy * 5 - ny * (w + 3), 4, guard);
    Ball(cr, hx - dx * 5, hy - dy * 5, 3.2, guard, 2);
    if (grand) Ball(cr, hx + dx * 5, hy + dy * 5, 2.6, p.Main, 1.5);
}

void Cleaver(cairo_t* cr, double hx, double hy, double a, double len, const Palette& p, bool grand) {
    double dx, dy;
    Dir(a, dx, dy);
    const double nx = -dy, ny = dx;
    Limb(cr, hx - dx * 5, hy - dy * 5, hx + dx * 10, hy + dy * 10, 4.5, Color::Hex(0x5a3a2a));
    // A wide, notched blade that widens towards the tip: a brutal silhouette.
    const double w0 = grand ? 8 : 6, w1 = grand ? 16 : 12;
    cairo_new_path(cr);
    // Turns a distance along the blade and a sideways offset into figure coordinates. Negative
    // offsets are the back of the blade and positive ones the cutting edge.
    auto pt = [&](double along, double side) {
        return std::pair<double, double>{hx + dx * along + nx * side, hy + dy * along + ny * side};
    };
    auto [ax, ay] = pt(9, -w0 * 0.3);
    cairo_move_to(cr, ax, ay);
    // The back is traced from the hand to the tip and the edge below from the tip to the hand.
    // Keeping these directions makes one closed outline that does not cross itself.
    const double spine[][2] = {{len * 0.5, -w0 * 0.4}, {len, -w0 * 0.2}};
    for (auto& s : spine) {
        auto [x, y] = pt(s[0], s[1]);
        cairo_line_to(cr, x, y);
    }
    // The sideways offset goes in and out to cut the notches. With w1 = 12 and w0 = 6 the offsets
    // are 12, 9.6, 12.6, 8.4, 11.4 and finally 6 at the handle.
    const double edge[][2] = {{len + 2, w1},          {len * 0.82, w1 * 0.8},  {len * 0.74, w1 * 1.05},
                              {len * 0.55, w1 * 0.7}, {len * 0.45, w1 * 0.95}, {9, w0}};
    for (auto& e : edge) {
        auto [x, y] = pt(e[0], e[1]);
        cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    FillInk(cr, grand ? Color::Hex(0x9aa3b5) : Color::Hex(0x8b90a0), k_InkW, 0.35, -0.35);
    if (grand) {
        // Spikes on the back of the blade.
        for (double t : {0.4, 0.7}) {
            auto [x0, y0] = pt(len * t - 4, -w0 * 0.35);
            auto [x1, y1] = pt(len * t, -w0 * 0.35 - 9);
            auto [x2, y2] = pt(len * t + 4, -w0 * 0.3);
            cairo_move_to(cr, x0, y0);
            cairo_line_to(cr, x1, y1);
            cairo_line_to(cr, x2, y2);
            cairo_close_path(cr);
            FillInk(cr, p.Trim, 2);
        }
    }
}

void Axe(cairo_t* cr, double hx, double hy, double a, double len, const Palette& p) {
    double dx, dy;
    Dir(a, dx, dy);
    const double nx = -dy, ny = dx;
    Limb(cr, hx - dx * 10, hy - dy * 10, hx + dx * len, hy + dy * len, 5, Color::Hex(0x5a3a2a));
    // Double crescent head with a spike on top.
    const double cx = hx + dx * (len - 6), cy = hy + dy * (len - 6);
    // The sign flips the normal, so the second pass mirrors the same crescent to the other side of
    // the haft.
    for (double s : {-1.0, 1.0}) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx + dx * 6 + nx * s * 3, cy + dy * 6 + ny * s * 3);
        cairo_curve_to(cr, cx + dx * 14 + nx * s * 16, cy + dy * 14 + ny * s * 16, cx + dx * 4 + nx * s * 22,
                       cy + dy * 4 + ny * s * 22, cx - dx * 12 + nx * s * 18, cy - dy * 12 + ny * s * 18);
        cairo_curve_to(cr, cx - dx * 4 + nx * s * 12, cy - dy * 4 + ny * s * 12, cx - dx * 8 + nx * s * 4,
                       cy - dy * 8 + ny * s * 4, cx - dx * 6 + nx * s * 3, cy - dy * 6 + ny * s * 3);
        cairo_close_path(cr);
        FillInk(cr, Color::Hex(0xa9b1c2), k_InkW, 0.4, -0.35);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, hx + dx * len + nx * 4, hy + dy * len + ny * 4);
    cairo_line_to(cr, hx + dx * (len + 14), hy + dy * (len + 14));
    cairo_line_to(cr, hx + dx * len - nx * 4, hy + dy * len - ny * 4);
    cairo_close_path(cr);
    FillInk(cr, p.Trim, 2);
}

void Club(cairo_t* cr, double hx, double hy, double a, double len, const Palette& p) {
    double dx, dy;
    Dir(a, dx, dy);
    const double nx = -dy, ny = dx;
    // Spikes first so the club's body covers their roots.
    for (int i = 0; i < 5; ++i) {
        // Spikes step along the club from 0.55 to 0.95 of its length and change sides: the offsets
        // are -7, 8.2, -9.4, 10.6 and -11.8. They grow because the club widens towards its end.
        const double along = len * (0.55 + i * 0.1), side = (i % 2 ? 1 : -1) * (7 + i * 1.2);
        // The root sits at 0.6 of the offset, inside the club's body. The first one is 4.2 from
        // the axis, where the body is about 8 wide on each side, so only the point shows.
        const double bx = hx + dx * along + nx * side * 0.6, by = hy + dy * along + ny * side * 0.6;
        const double sx = (side > 0 ? 1 : -1);
        cairo_new_path(cr);
        cairo_move_to(cr, bx - dx * 4, by - dy * 4);
        cairo_line_to(cr, bx + nx * sx * 12, by + ny * sx * 12);
        cairo_line_to(cr, bx + dx * 4, by + dy * 4);
        cairo_close_path(cr);
        FillInk(cr, Color::Hex(0xe8dcc0), 2);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, hx - dx * 6 + nx * 4, hy - dy * 6 + ny * 4);
    cairo_line_to(cr, hx + dx * len + nx * 11, hy + dy * len + ny * 11);
    cairo_arc(cr, hx + dx * len, hy + dy * len, 11, std::atan2(ny, nx), std::atan2(ny, nx) + M_PI);
    cairo_line_to(cr, hx - dx * 6 - nx * 4, hy - dy * 6 - ny * 4);
    cairo_close_path(cr);
    FillInk(cr, Color::Hex(0x7a4d2e), k_InkW, 0.3, -0.3);
    Limb(cr, hx + dx * len * 0.45 + nx * 6, hy + dy * len * 0.45 + ny * 6, hx + dx * len * 0.45 - nx * 6,
         hy + dy * len * 0.45 - ny * 6, 3, p.Trim);
}

void Staff(cairo_t* cr, double hx, double hy, double a, double glow, bool grand) {
    double dx, dy;
    Dir(a, dx, dy);
    const double len = grand ? 50 : 44;
    Limb(cr, hx - dx * 22, hy - dy * 22, hx + dx * len, hy + dy * len, 4,
         grand ? Color::Hex(0x4a3048) : Color::Hex(0x8a5a2b));
    // The orb's centre is 8 pixels beyond the end of the shaft. The halo, cradle and orb are all
    // placed from this point and have to move together.
    const double tx = hx + dx * (len + 8), ty = hy + dy * (len + 8);
    const Color orb = grand ? Color::Hex(0xff3dbb) : Color::Hex(0xff5a2e);
    // The halo is painted before the orb so that it only shines around it. Its radius and strength
    // follow the glow: 0.25 gives radius 16 and a centre alpha of about 0.39, and 1 gives 28 and
    // 0.95.
    if (glow > 0) {
        cairo_pattern_t* g = cairo_pattern_create_radial(tx, ty, 2, tx, ty, 12 + glow * 16);
        cairo_pattern_add_color_stop_rgba(g, 0, orb.r, orb.g, orb.b, 0.75 * glow + 0.2);
        cairo_pattern_add_color_stop_rgba(g, 1, orb.r, orb.g, orb.b, 0);
        cairo_set_source(cr, g);
        cairo_arc(cr, tx, ty, 12 + glow * 16, 0, 2 * M_PI);
        cairo_fill(cr);
        // The context holds its own reference to the source pattern, so ours has to be released
        // here or it leaks.
        cairo_pattern_destroy(g);
    }
    if (grand) {
        // Horned cradle around the orb.
        const double nx = -dy, ny = dx;
        for (double s : {-1.0, 1.0}) {
            cairo_new_path(cr);
            cairo_move_to(cr, tx - dx * 8 + nx * s * 3, ty - dy * 8 + ny * s * 3);
            cairo_curve_to(cr, tx + nx * s * 14, ty + ny * s * 14, tx + dx * 6 + nx * s * 12,
                           ty + dy * 6 + ny * s * 12, tx + dx * 14 + nx * s * 6, ty + dy * 14 + ny * s * 6);
            cairo_curve_to(cr, tx + dx * 4 + nx * s * 8, ty + dy * 4 + ny * s * 8, tx + nx * s * 6,
                           ty + ny * s * 6, tx - dx * 8, ty - dy * 8);
            cairo_close_path(cr);
            FillInk(cr, Color::Hex(0xe8dcc0), 2);
        }
    } else {
        // The plain staff gets a short crook instead of a cradle: it runs from the end of the
        // shaft to a point 6 pixels to one side of the orb's centre.
        Limb(cr, hx + dx * len, hy + dy * len, tx - dy * 6, ty + dx * 6, 3, Color::Hex(0x8a5a2b));
    }
    Ball(cr, tx, ty, grand ? 7.5 : 6.5, orb.Shade(glow * 0.3), 2.2);
    // The highlight is offset on the figure's axes and not along the staff, so it stays at the
    // upper left of the orb when the staff turns.
    Ball(cr, tx - 2, ty - 2, 2.2, Color::Hex(0xffffff), 0);
}

void Bow(cairo_t* cr, double hx, double hy, double draw, bool loosed, const Palette& p, bool grand) {
    // Held upright in front of the archer; the string is pulled back (to the right).
    const double r = grand ? 30 : 26;
    const double topX = hx + 8, topY = hy - r, botX = hx + 8, botY = hy + r;
    // The string sits 6 pixels behind the bow's ends at rest and 22 at full draw. DrawFigure
    // repeats this formula to place the string hand, so a change here must be made there too, or
    // the hand leaves the string.
    const double pull = 6 + draw * 16;
    const double sx = hx + 8 + pull;
    // String (behind the limbs' ink).
    cairo_new_path(cr);
    cairo_move_to(cr, topX, topY);
    // A loosed string is almost straight, 1 pixel behind the line between the ends, whatever the
    // draw value is.
    cairo_line_to(cr, loosed ? topX + 1 : sx, hy);
    cairo_line_to(cr, botX, botY);
    SetColor(cr, Color::Hex(0xf4f0e0));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    // Limbs: a recurve when grand.
    cairo_new_path(cr);
    cairo_move_to(cr, topX, topY);
    if (grand)
        cairo_curve_to(cr, hx - 18, hy - r * 0.9, hx - 10, hy - 6, hx - 4, hy);
    else
        cairo_curve_to(cr, hx - 14, hy - r * 0.8, hx - 10, hy - 6, hx - 4, hy);
    // The lower limb mirrors the upper one about the grip, with its control points in reverse
    // order because the curve now runs from the grip to the end.
    cairo_curve_to(cr, hx - 10, hy + 6, grand ? hx - 18 : hx - 14, hy + r * (grand ? 0.9 : 0.8), botX, botY);
    SetColor(cr, k_Ink);
    cairo_set_line_width(cr, 8);
    // Keeping the path lets the same curve be stroked again at width 4 over the ink of width 8,
    // which leaves a rim of 2 pixels.
    cairo_stroke_preserve(cr);
    SetColor(cr, grand ? Color::Hex(0x6b3d8a).Mix(p.Dark, 0.6) : Color::Hex(0xa8703c));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    if (grand) {
        Ball(cr, topX, topY, 3, p.Trim, 1.8);
        Ball(cr, botX, botY, 3, p.Trim, 1.8);
    }
    if (!loosed) {
        // Nocked arrow pointing forward.
        const double tail = sx, tip = hx - 22;
        Limb(cr, tail, hy, tip + 6, hy, 2.2, Color::Hex(0xd9a066));
        cairo_new_path(cr);
        cairo_move_to(cr, tip, hy);
        cairo_line_to(cr, tip + 8, hy - 4.5);
        cairo_line_to(cr, tip + 8, hy + 4.5);
        cairo_close_path(cr);
        FillInk(cr, Color::Hex(0xdde3ee), 1.8);
        cairo_new_path(cr);
        cairo_move_to(cr, tail - 1, hy);
        cairo_line_to(cr, tail + 7, hy - 5);
        cairo_line_to(cr, tail + 9, hy);
        cairo_line_to(cr, tail + 7, hy + 5);
        cairo_close_path(cr);
        FillInk(cr, p.Main, 1.6);
    }
}

void RoundShield(cairo_t* cr, double x, double y, double r, const Palette& p, bool grand) {
    // The outer ball becomes the rim: the face drawn over it has 0.8 of its radius and no ink, so
    // a ring stays visible.
    Ball(cr, x, y, r, grand ? p.Trim : Color::Hex(0x9c6a3c));
    Ball(cr, x, y, r * 0.8, p.Main, 0);
    cairo_arc(cr, x, y, r * 0.8, 0, 2 * M_PI);
    SetColor(cr, k_Ink.WithAlpha(0.5));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    if (grand) {
        Star(cr, x, y, r * 0.5, r * 0.22, 5);
        FillInk(cr, p.Trim, 1.6, 0.4, -0.2);
    } else {
        Limb(cr, x - r * 0.55, y, x + r * 0.55, y, 3, p.Light);
        Limb(cr, x, y - r * 0.55, x, y + r * 0.55, 3, p.Light);
        Ball(cr, x, y, r * 0.22, Color::Hex(0xd3dcea), 1.8);
    }
}

// A jagged, spiked shield: the enemy's answer to the round one.
void SpikedShield(cairo_t* cr, double x, double y, double r, const Palette& p) {
    Star(cr, x, y, r * 1.2, r * 0.85, 7, 0.2);
    FillInk(cr, p.Metal, k_InkW, 0.3, -0.3);
    cairo_new_path(cr);
    cairo_move_to(cr, x, y - r * 0.75);
    cairo_line_to(cr, x + r * 0.65, y - r * 0.2);
    cairo_line_to(cr, x + r * 0.4, y + r * 0.7);
    cairo_line_to(cr, x - r * 0.4, y + r * 0.7);
    cairo_line_to(cr, x - r * 0.65, y - r * 0.2);
    cairo_close_path(cr);
    FillInk(cr, p.Main, 1.8);
    Star(cr, x, y, r * 0.35, r * 0.12, 4);
    FillInk(cr, Color::Hex(0xe8dcc0), 1.4);
}

// --- body parts ---

void Eyes(cairo_t* cr, double hx, double hy, const Kit& k, const Pose& pose, double s) {
    const bool evil = !k.Player;
    // Both eyes lie to the left of the head's centre, at -11 and -1 before scaling, which makes
    // the face look left.
    const double ex[] = {hx - 11 * s, hx - 1 * s};
    for (int i = 0; i < 2; ++i) {
        const double x = ex[i], y = hy + 1 * s;
        // Closed eyes replace the whole eye, so these cases skip the rest of the loop body: no
        // white, pupil or brow is drawn.
        if (pose.Dead) {
            Limb(cr, x - 3 * s, y - 3 * s, x + 3 * s, y + 3 * s, 1.5, k_Ink);
            Limb(cr, x - 3 * s, y + 3 * s, x + 3 * s, y - 3 * s, 1.5, k_Ink);
            continue;
        }
        if (pose.Hurt) {
            cairo_new_path(cr);
            cairo_move_to(cr, x - 4 * s, y - 3 * s);
            cairo_line_to(cr, x + 3 * s, y);
            cairo_line_to(cr, x - 4 * s, y + 3 * s);
            SetColor(cr, k_Ink);
            cairo_set_line_width(cr, 2.2);
            cairo_stroke(cr);
            continue;
        }
        Ellipse(cr, x, y, 4.2 * s, 5.2 * s);
        SetColor(cr, evil ? Color::Hex(0xffe04a) : Color::Hex(0xffffff));
        cairo_fill_preserve(cr);
        SetColor(cr, k_Ink);
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
        // The pupil is moved left so the figure looks ahead. For enemies it is narrower and
        // taller, 1.4 by 3.2 instead of 2.4 by 3, which reads as a slit.
        Ellipse(cr, x - 1.4 * s, y + 0.6 * s, evil ? 1.4 * s : 2.4 * s, evil ? 3.2 * s : 3 * s);
        SetColor(cr, k_Ink);
        cairo_fill(cr);
        if (!evil) {
            cairo_arc(cr, x - 2.2 * s, y - 1.2 * s, 0.9 * s, 0, 2 * M_PI);
            SetColor(cr, Color::Hex(0xffffff));
            cairo_fill(cr);
        }
        if (evil) {
            // Angry brow slanting down towards the nose.
            Limb(cr, x - 5 * s, y - 8 * s + (i == 0 ? 0 : -2 * s), x + 4 * s,
                 y - 5 * s + (i == 0 ? -3 * s : 1 * s), 2.2, k_Ink);
        }
    }
}

void Horn(cairo_t* cr, double bx, double by, double tipX, double tipY, double w, const Color& c) {
    // The base is flat, centred on bx and 2 * w wide, and the tip may lie to either side of it.
    // Both curves take their bend from the height between by and tipY, and the tip is expected
    // above the base, at a smaller y.
    cairo_new_path(cr);
    cairo_move_to(cr, bx - w, by);
    cairo_curve_to(cr, bx - w, by - (by - tipY) * 0.5, tipX - w * 0.3, tipY + 6, tipX, tipY);
    cairo_curve_to(cr, tipX + w * 0.3, tipY + 8, bx + w, by - (by - tipY) * 0.4, bx + w, by);
    cairo_close_path(cr);
    FillInk(cr, c, 2.2, 0.4, -0.3);
}

// Drawing order makes the depth here: horns and plume that belong behind the skull, then the face,
// then helmets, hats and the near horn. Moving a piece across the face changes what covers it.
void Head(cairo_t* cr, double hx, double hy, const Kit& k, const Palette& p, const Pose& pose) {
    const double r = k.Kind == Role::Boss ? 26 : 22;
    const Color bone = Color::Hex(0xf0e6cc);
    // Headgear behind the head.
    if (k.Player && k.Kind == Role::Melee && k.Level == 2) {
        // Plume crest sweeping back over the helmet.
        cairo_new_path(cr);
        cairo_move_to(cr, hx - 6, hy - r - 2);
        cairo_curve_to(cr, hx + 6, hy - r - 22, hx + 30, hy - r - 14, hx + 34, hy - 6);
        cairo_curve_to(cr, hx + 24, hy - r + 2, hx + 12, hy - r + 4, hx + 4, hy - r + 4);
        cairo_close_path(cr);
        FillInk(cr, p.Main, k_InkW, 0.35, -0.2);
    }
    if (!k.Player && k.Kind == Role::Melee) {
        // Level 2 horns rise further above the skull, 30 pixels instead of 18 on this far side and
        // 26 instead of 14 on the near side.
        const double up = k.Level == 2 ? 30 : 18;
        Horn(cr, hx + 14, hy - r + 6, hx + 30, hy - r - up, 5.5, bone);
    }
    if (k.Kind == Role::Boss) {
        Horn(cr, hx + 16, hy - r + 8, hx + 40, hy - r - 26, 7, bone);
        Horn(cr, hx - 18, hy - r + 8, hx - 40, hy - r - 22, 7, bone);
    }

    // Face.
    Ball(cr, hx, hy, r, p.Skin);
    if (k.Kind == Role::Boss || (!k.Player && k.Kind == Role::Melee)) {
        // Pointed ear.
        cairo_new_path(cr);
        cairo_move_to(cr, hx + r - 6, hy - 2);
        cairo_line_to(cr, hx + r + 10, hy - 8);
        cairo_line_to(cr, hx + r - 4, hy + 8);
        cairo_close_path(cr);
        FillInk(cr, p.Skin, 2);
    }
    Eyes(cr, hx - (k.Kind == Role::Boss ? 2 : 0), hy + 2, k, pose, k.Kind == Role::Boss ? 1.15 : 1);
    // Mouth.
    cairo_new_path(cr);
    if (k.Player) {
        // With y growing downwards, angles from 0.15 pi to 0.85 pi lie on the lower part of the
        // circle, so the arc is a smile. A hurt or dead figure gets a small open mouth instead.
        if (pose.Hurt || pose.Dead)
            Ellipse(cr, hx - 8, hy + 13, 2.5, 2);
        else
            cairo_arc(cr, hx - 7, hy + 10, 4, 0.15 * M_PI, 0.85 * M_PI);
        SetColor(cr, k_Ink);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    } else {
        // A toothy grimace.
        const double my = hy + (k.Kind == Role::Boss ? 15 : 12);
        cairo_move_to(cr, hx - 15, my);
        cairo_line_to(cr, hx, my + 1);
        SetColor(cr, k_Ink);
        cairo_set_line_width(cr, 2.2);
        cairo_stroke(cr);
        const double tw = k.Kind == Role::Boss ? 4.5 : 3;
        // The teeth stand on the mouth line and point up, drawn after it so their white covers it.
        // They are 4.8 pixels high, or 7.2 for the boss.
        for (double tx : {hx - 12.0, hx - 3.0}) {
            cairo_new_path(cr);
            cairo_move_to(cr, tx - tw / 2, my);
            cairo_line_to(cr, tx, my - tw * 1.6);
            cairo_line_to(cr, tx + tw / 2, my);
            cairo_close_path(cr);
            FillInk(cr, Color::Hex(0xffffff), 1.4);
        }
    }

    // Headgear over the head.
    if (k.Player && k.Kind == Role::Melee) {
        // Round dome helmet with a brim band and a knob.
        cairo_new_path(cr);
        // This range runs over the top of the circle, and closing the path adds a straight lower
        // edge at about hy - 4.5. The brim band, from hy - 7 to hy, covers that edge.
        cairo_arc(cr, hx + 1, hy - 3, r + 2, M_PI * 1.02, M_PI * 1.98);
        cairo_close_path(cr);
        FillInk(cr, p.Metal, k_InkW, 0.45, -0.25);
        RoundedRect(cr, hx - r - 3, hy - 7, 2 * r + 8, 7, 3.5);
        FillInk(cr, k.Level == 2 ? p.Trim : p.Main, 2.2);
        Ball(cr, hx + 1, hy - r - 5, k.Level == 2 ? 4 : 3.5, k.Level == 2 ? p.Trim : p.Main, 2);
    } else if (k.Player && k.Kind == Role::Archer) {
        if (k.Level == 1) {
            // Soft rounded hood.
            cairo_new_path(cr);
            // The arc goes from the left over the top and down past the right side. The two curves
            // then return along the cheek and brow, which leaves the face open.
            cairo_arc(cr, hx + 2, hy - 2, r + 4, M_PI * 0.95, M_PI * 2.2);
            cairo_curve_to(cr, hx + r + 6, hy + 14, hx + 18, hy + 16, hx + 12, hy + 8);
            cairo_curve_to(cr, hx + 14, hy - 8, hx - 4, hy - 12, hx - r + 2, hy - 4);
            cairo_close_path(cr);
            FillInk(cr, p.Main, k_InkW, 0.35, -0.25);
        } else {
            // Wide round hat with a long feather.
            cairo_new_path(cr);
            // The feather comes before the hat so that the crown and brim hide its root.
            cairo_move_to(cr, hx + 6, hy - r - 6);
            cairo_curve_to(cr, hx + 24, hy - r - 30, hx + 40, hy - r - 18, hx + 42, hy - r - 4);
            cairo_curve_to(cr, hx + 32, hy - r - 12, hx + 20, hy - r - 6, hx + 10, hy - r);
            cairo_close_path(cr);
            FillInk(cr, Color::Hex(0xffffff), 2.2, 0.1, -0.3);
            Ellipse(cr, hx + 2, hy - 8, r + 10, 7);
            FillInk(cr, p.Main, k_InkW, 0.35, -0.25);
            cairo_new_path(cr);
            cairo_arc(cr, hx + 3, hy - 10, r - 4, M_PI, 2 * M_PI);
            cairo_close_path(cr);
            FillInk(cr, p.Main, k_InkW, 0.35, -0.25);
            RoundedRect(cr, hx - r + 4, hy - 15, 2 * r - 2, 6, 3);
            FillInk(cr, p.Trim, 1.8);
        }
    } else if (!k.Player && k.Kind == Role::Melee) {
        // Iron helmet with a spiked crest; the horns sit behind it.
        cairo_new_path(cr);
        cairo_arc(cr, hx + 1, hy - 3, r + 2, M_PI * 1.02, M_PI * 1.98);
        cairo_close_path(cr);
        FillInk(cr, p.Metal, k_InkW, 0.35, -0.3);
        const int spikes = k.Level == 2 ? 4 : 3;
        for (int i = 0; i < spikes; ++i) {
            // Spreads the spikes evenly over the top of the dome: three spikes stand at 1.25, 1.5
            // and 1.75 pi, where 1.5 pi is straight up. The division needs at least two spikes,
            // and 0.5 * i keeps it out of integer arithmetic.
            const double a = M_PI * (1.25 + 0.5 * i / (spikes - 1));
            const double bx = hx + 1 + std::cos(a) * (r + 1), by = hy - 3 + std::sin(a) * (r + 1);
            cairo_new_path(cr);
            // Each spike's base points lie 5 pixels from its centre, turned 1.3 radians to either
            // side of the outward direction, and the tip is 12 pixels out. The spikes therefore
            // stand off the dome at any angle.
            cairo_move_to(cr, bx + std::cos(a + 1.3) * 5, by + std::sin(a + 1.3) * 5);
            cairo_line_to(cr, bx + std::cos(a) * 12, by + std::sin(a) * 12);
            cairo_line_to(cr, bx + std::cos(a - 1.3) * 5, by + std::sin(a - 1.3) * 5);
            cairo_close_path(cr);
            FillInk(cr, k.Level == 2 ? p.Trim : p.Main, 2);
        }
        Horn(cr, hx - 10, hy - r + 6, hx - 24, hy - r - (k.Level == 2 ? 26 : 14), 5, bone);
    } else if (!k.Player && k.Kind == Role::Mage) {
        if (k.Level == 1) {
            // Tall crooked pointed hat with a jagged brim.
            cairo_new_path(cr);
            cairo_move_to(cr, hx - r - 8, hy - 6);
            // The brim runs from left to right, its height changing between about -1 and -7 to
            // make the teeth. The order matters because the outline goes on from the last point up
            // the back of the hat.
            const double zig[][2] = {{-18, -2}, {-10, -7}, {-2, -1}, {6, -7}, {14, -1}, {22, -7}, {30, -4}};
            for (auto& z : zig) cairo_line_to(cr, hx + z[0], hy + z[1]);
            cairo_line_to(cr, hx + 14, hy - r - 2);
            cairo_curve_to(cr, hx + 10, hy - r - 24, hx + 16, hy - r - 34, hx + 30, hy - r - 36);
            cairo_curve_to(cr, hx + 6, hy - r - 26, hx - 4, hy - r - 16, hx - 12, hy - r + 2);
            cairo_close_path(cr);
            FillInk(cr, p.Main, k_InkW, 0.3, -0.3);
            RoundedRect(cr, hx - 14, hy - r - 2, 28, 6, 3);
            FillInk(cr, p.Dark, 1.8);
        } else {
            // Spiked hood with a horned crown.
            cairo_new_path(cr);
            cairo_arc(cr, hx + 2, hy - 2, r + 5, M_PI * 0.9, M_PI * 2.15);
            cairo_line_to(cr, hx + r + 8, hy + 18);
            cairo_line_to(cr, hx + 14, hy + 10);
            cairo_curve_to(cr, hx + 14, hy - 8, hx - 4, hy - 12, hx - r + 1, hy - 4);
            cairo_close_path(cr);
            FillInk(cr, p.Dark, k_InkW, 0.3, -0.3);
            for (int i = 0; i < 3; ++i) {
                const double bx = hx - 10 + i * 10;
                cairo_new_path(cr);
                cairo_move_to(cr, bx - 5, hy - r - 2);
                // The outer spikes lean 4 pixels outwards and the middle one is 6 pixels taller.
                cairo_line_to(cr, bx + (i - 1) * 4, hy - r - 16 - (i == 1 ? 6 : 0));
                cairo_line_to(cr, bx + 5, hy - r - 2);
                cairo_close_path(cr);
                FillInk(cr, p.Trim, 2);
            }
            RoundedRect(cr, hx - 16, hy - r - 4, 32, 7, 3);
            FillInk(cr, p.Trim, 2);
            Ball(cr, hx - 2, hy - r - 0.5, 2.6, Color::Hex(0xff3dbb), 1.4);
        }
    } else if (k.Kind == Role::Boss) {
        // Spiked crown.
        cairo_new_path(cr);
        cairo_move_to(cr, hx - 18, hy - r + 8);
        // Offsets from the head's centre, left to right. The first line starts at the left foot of
        // the crown and the last point is the right foot, so closing the path draws the lower
        // edge. The middle peak rises 14 above the skull, the outer ones 8.
        const double crown[][2] = {{-20, -r - 8}, {-10, -r + 0}, {0, -r - 14},
                                   {10, -r + 0},  {20, -r - 8},  {18, -r + 8}};
        for (auto& c : crown) cairo_line_to(cr, hx + c[0], hy + c[1]);
        cairo_close_path(cr);
        FillInk(cr, p.Trim, k_InkW, 0.45, -0.25);
        Ball(cr, hx, hy - r + 1, 3, Color::Hex(0x4fd1ff), 1.5);
        // Tusks.
        for (double tx : {hx - 16.0, hx + 2.0}) {
            cairo_new_path(cr);
            cairo_move_to(cr, tx - 3, hy + 17);
            cairo_line_to(cr, tx - 1, hy + 6);
            cairo_line_to(cr, tx + 3, hy + 17);
            cairo_close_path(cr);
            FillInk(cr, bone, 1.6);
        }
    }
}

// Paints one figure from back to front in coordinates with the feet at y = 0 and the left as
// forward: cape, legs, quiver, torso, shoulders, head, off hand, weapon arm. The legs stay outside
// the leaning group, so a lean never moves the feet.
void DrawFigure(cairo_t* cr, const Kit& k, const Palette& p, const Pose& pose) {
    const bool boss = k.Kind == Role::Boss;
    const bool robe = k.Kind == Role::Mage;
    const bool grand = k.Level == 2;
    const double bodyW = boss ? 60 : (grand ? 38 : 34);
    // The hip height must match legLen below with opposite sign, -28 and 28 or -40 and 40 for the
    // boss, so that a straight leg ends exactly on the ground.
    const double hip = boss ? -40 : -28, shoulder = boss ? -86 : -60;
    const double legLen = boss ? 40 : 28;
    const double headY = shoulder - (boss ? 22 : 22);

    // Lean pivots the upper body around the hips.
    auto upper = [&](auto&& fn) {
        // Calls fn with the origin still at the feet, so its coordinates match those of the legs.
        // Saving and restoring keeps the lean from reaching whatever is drawn next.
        cairo_save(cr);
        cairo_translate(cr, 0, hip + pose.Bob);
        // A positive angle turns clockwise on screen, which would tip a figure facing left
        // backwards. The minus sign makes a positive lean go forward.
        cairo_rotate(cr, -pose.Lean);
        cairo_translate(cr, 0, -hip);
        fn();
        cairo_restore(cr);
    };

    // Cape behind everything.
    if (grand || boss) {
        // The cape uses the leaning group as well, so it stays attached to the shoulders, but in a
        // call of its own because the legs have to come between it and the torso.
        upper([&] {
            cairo_new_path(cr);
            cairo_move_to(cr, -bodyW * 0.3, shoulder + 2);
            cairo_curve_to(cr, bodyW * 0.9, shoulder + 10, bodyW * 0.9, hip, bodyW * 0.85, hip + 14);
            if (k.Player) {
                cairo_curve_to(cr, bodyW * 0.5, hip + 20, bodyW * 0.2, hip + 16, 0, hip + 10);
            } else {
                // Tattered hem.
                cairo_line_to(cr, bodyW * 0.6, hip + 6);
                cairo_line_to(cr, bodyW * 0.5, hip + 18);
                cairo_line_to(cr, bodyW * 0.3, hip + 8);
                cairo_line_to(cr, bodyW * 0.15, hip + 16);
                cairo_line_to(cr, 0, hip + 8);
            }
            cairo_close_path(cr);
            FillInk(cr, k.Player ? p.Dark : p.Dark.Shade(-0.2), k_InkW, 0.25, -0.3);
        });
    }

    // Legs swing from the hips.
    auto leg = [&](double swing, const Color& c, double side) {
        // Bob is added here as well as in the upper body, so that hips and legs stay joined when
        // the body moves.
        const double hx = side * bodyW * 0.22, hy = hip + pose.Bob;
        // Same convention as Dir: a positive swing puts the foot to the left, and a swung leg also
        // ends higher.
        const double fx = hx - std::sin(swing) * legLen, fy = hy + std::cos(swing) * legLen;
        // The leg stops 3 pixels short of the foot and the boot covers its end.
        Limb(cr, hx, hy, fx, fy - 3, boss ? 16 : 11, c);
        // Boot pointing forward.
        Ellipse(cr, fx - 3, fy - 2, boss ? 11 : 8, boss ? 6 : 5);
        FillInk(cr, p.Boots, 2.2);
    };
    const Color trousers = k.Player ? p.Dark : (boss ? p.Dark : Color::Hex(0x4a3a52));
    if (!robe) {
        // The back leg is drawn first, so the front one passes over it.
        leg(pose.LegBack, trousers.Shade(-0.15), 1);
        leg(pose.LegFront, trousers, -1);
    } else {
        // Feet peeking from under the robe.
        for (double s : {1.0, -1.0}) {
            // Only the feet of a robed figure are drawn. They slide sideways by up to about 7.7
            // pixels at a swing of 0.5 and stay at a fixed height, even when the body bobs.
            const double swing = s > 0 ? pose.LegBack : pose.LegFront;
            Ellipse(cr, s * 7 - std::sin(swing) * 16 - 3, -2, 8, 5);
            FillInk(cr, p.Boots, 2.2);
        }
    }

    upper([&] {
        // Quiver on the archer's back.
        if (k.Kind == Role::Archer) {
            cairo_save(cr);
            cairo_translate(cr, bodyW * 0.45, shoulder + 14);
            cairo_rotate(cr, 0.5);
            RoundedRect(cr, -6, -22, 12, 34, 4);
            FillInk(cr, Color::Hex(0x9c6a3c), 2.2);
            for (int i = -1; i <= 1; ++i) {
                cairo_new_path(cr);
                cairo_move_to(cr, i * 3.5, -22);
                cairo_line_to(cr, i * 3.5 - 3, -30);
                cairo_line_to(cr, i * 3.5 + 3, -30);
                cairo_close_path(cr);
                FillInk(cr, grand ? p.Trim : p.Light, 1.4);
            }
            cairo_restore(cr);
        }

        // Torso.
        cairo_new_path(cr);
        if (robe) {
            // Only the lower points of the robe take the sway, 3 pixels at a swing of 0.5. The
            // shoulders stay put and the cloth appears to follow the step.
            const double sway = pose.LegFront * 6;
            cairo_move_to(cr, -bodyW * 0.42, shoulder);
            cairo_line_to(cr, bodyW * 0.42, shoulder);
            cairo_curve_to(cr, bodyW * 0.55, hip, bodyW * 0.75 + sway, -10, bodyW * 0.7 + sway, -4);
            if (grand) {
                for (int i = 0; i < 5; ++i) {
                    // The points go from right to left, because the outline has just come down the
                    // right side. Their heights switch between 3 and -4, which gives the torn hem.
                    const double x = bodyW * 0.7 - (i + 0.5) * bodyW * 1.4 / 5 + sway;
                    cairo_line_to(cr, x, -(i % 2 ? 4 : -3));
                }
            }
            cairo_line_to(cr, -bodyW * 0.7 + sway, -4);
            cairo_curve_to(cr, -bodyW * 0.75 + sway, -10, -bodyW * 0.55, hip, -bodyW * 0.42, shoulder);
        } else {
            // The torso reaches 6 pixels below the hips, so it overlaps the tops of the legs and
            // leaves no gap there.
            RoundedRect(cr, -bodyW / 2, shoulder, bodyW, hip - shoulder + 6, boss ? 18 : 10);
        }
        FillInk(cr, k.Player ? p.Main : (boss ? p.Skin : p.Main), k_InkW, 0.3, -0.3);
        if (boss) {
            // Belly plate and belt.
            Ellipse(cr, -6, hip - 14, 22, 16);
            FillInk(cr, p.Skin.Shade(0.2), 2);
            RoundedRect(cr, -bodyW / 2 - 1, hip - 6, bodyW + 2, 10, 5);
            FillInk(cr, p.Dark, 2.2);
            Ball(cr, -8, hip - 1, 5, p.Trim, 2);
        } else if (!robe) {
            RoundedRect(cr, -bodyW / 2, hip - 6, bodyW, 7, 3.5);
            FillInk(cr, Color::Hex(0x6b4a33), 2);
            RoundedRect(cr, -6, hip - 7, 9, 9, 2);
            FillInk(cr, grand ? p.Trim : Color::Hex(0xd3dcea), 1.8);
            if (k.Player && k.Kind == Role::Melee) {
                // Chest plate.
                cairo_new_path(cr);
                // From 0 to pi is the lower half of the circle, so the plate has its straight edge
                // at the top.
                cairo_arc(cr, -2, shoulder + 8, bodyW * 0.38, 0, M_PI);
                cairo_close_path(cr);
                FillInk(cr, p.Metal, 2, 0.4, -0.2);
            }
        } else {
            // Robe sash.
            Limb(cr, -bodyW * 0.42, shoulder + 8, bodyW * 0.3, hip - 2, 5, grand ? p.Trim : p.Dark);
        }

        // Shoulder guards: round for the player, spiked for the enemy.
        if (k.Player && (grand || k.Kind == Role::Melee)) {
            Ball(cr, -bodyW * 0.35, shoulder + 4, grand ? 9 : 7, grand ? p.Trim : p.Metal);
        } else if (!k.Player && k.Kind != Role::Mage) {
            // The boss is listed as level 1, so its size has to be chosen before asking for grand.
            // The chain leaves the level 1 player archer and the level 1 enemy mage without any
            // shoulder pieces.
            const double r = boss ? 16 : (grand ? 11 : 8);
            Star(cr, -bodyW * 0.35, shoulder + 4, r * 1.4, r * 0.8, boss ? 6 : 5, 0.3);
            FillInk(cr, p.Metal, 2.2, 0.3, -0.3);
        } else if (!k.Player && grand) {
            // Spiky collar of the grand mage.
            for (int i = 0; i < 4; ++i) {
                const double x = -bodyW * 0.4 + i * bodyW * 0.27;
                cairo_new_path(cr);
                cairo_move_to(cr, x - 5, shoulder + 3);
                cairo_line_to(cr, x, shoulder - 8);
                cairo_line_to(cr, x + 5, shoulder + 3);
                cairo_close_path(cr);
                FillInk(cr, p.Trim, 1.8);
            }
        }

        const double headX = boss ? -6 : -3;
        // The last two death frames, with Fall at 0.75 and 1, bring the head 2 pixels closer to
        // the body.
        Head(cr, headX, headY + (pose.Fall > 0.5 ? 2 : 0), k, p, pose);

        // Off hand: shield, bow, or an empty hand.
        const double ox = -bodyW * 0.3, oy = shoulder + 6;
        double odx, ody;
        Dir(pose.Offhand, odx, ody);
        const double ol = boss ? 30 : 20;
        const double ohx = ox + odx * ol, ohy = oy + ody * ol;
        const Color sleeve = k.Player ? p.Main.Shade(-0.1) : (boss ? p.Skin : p.Main.Shade(-0.1));
        if (k.Kind == Role::Archer) {
            Limb(cr, ox, oy, ohx, ohy, 8, sleeve);
            Bow(cr, ohx, ohy, pose.Draw, pose.Loosed, p, grand);
            // The fist comes after the bow so that it closes over the grip.
            Ball(cr, ohx, ohy, 4.5, p.Skin, 2);
        } else if (k.Kind == Role::Melee) {
            Limb(cr, ox, oy, ohx, ohy, 8, sleeve);
            if (k.Player)
                RoundShield(cr, ohx - 4, ohy, grand ? 18 : 15, p, grand);
            else
                SpikedShield(cr, ohx - 4, ohy, grand ? 15 : 12, p);
        } else {
            Limb(cr, ox, oy, ohx, ohy, boss ? 14 : 8, sleeve);
            Ball(cr, ohx, ohy, boss ? 8 : 4.5, p.Skin, 2);
        }

        // Weapon arm, drawn last so the swing reads over the body.
        const double wx = bodyW * 0.18, wy = shoulder + 6;
        double wdx, wdy;
        Dir(pose.Arm, wdx, wdy);
        const double wl = boss ? 28 : 20;
        // The hand is the end of the arm and the start of the weapon, and the fist is drawn there
        // too. An archer does not use it, since the string hand is placed from the bow.
        const double hx = wx + wdx * wl, hy = wy + wdy * wl;
        if (pose.Swoosh > 0) {
            // Swing trail: a pale crescent behind the weapon's tip, along the last stretch of the
            // swing down from the wind-up.
            const double reach = boss ? 54 : (grand ? 46 : 36);
            double ax, ay, bx, by;
            Dir(pose.Arm, ax, ay);
            Dir(pose.Weapon, bx, by);
            // Position of the weapon's tip relative to the shoulder: the arm plus the reach along
            // the weapon. For the level 1 player's attack_1 it is about (-55, 9), so the radius is
            // about 56 and the crescent spans 28 to 59.
            const double tx = ax * wl + bx * reach, ty = ay * wl + by * reach;
            const double r1 = std::hypot(tx, ty);
            // Angles grow clockwise on screen, so from a tip that points left, adding 1.5 radians
            // goes back up the path the weapon came down.
            const double a1 = std::atan2(ty, tx), a0 = a1 + 1.5;
            const double outer = r1 + 3, inner = r1 * 0.5;
            cairo_new_path(cr);
            // The outer arc runs from the start of the trail to the tip and the inner arc runs
            // back, so the two close into a band and not a full disc.
            cairo_arc_negative(cr, wx, wy, outer, a0, a1);
            cairo_arc(cr, wx, wy, inner, a1, a0);
            cairo_close_path(cr);
            cairo_pattern_t* g = cairo_pattern_create_radial(wx, wy, inner, wx, wy, outer);
            // The trail is clear at the inner edge and strongest at the outer one: alpha 0.7 in
            // attack_1 and about 0.25 in attack_2, where Swoosh is 0.35.
            cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0);
            cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0.7 * pose.Swoosh);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        }
        if (k.Kind == Role::Archer) {
            // String hand at the nock.
            const double sx = ohx + 8 + (pose.Loosed ? 2 : 6 + pose.Draw * 16), sy = ohy;
            Limb(cr, wx, wy, sx, sy, 8, sleeve);
            Ball(cr, sx, sy, 4.5, p.Skin, 2);
        } else {
            Limb(cr, wx, wy, hx, hy, boss ? 14 : 8, sleeve);
            switch (k.Kind) {
                case Role::Melee:
                    if (k.Player)
                        Sword(cr, hx, hy, pose.Weapon, grand ? 46 : 36, grand ? 9 : 7, p, grand);
                    else if (grand)
                        Axe(cr, hx, hy, pose.Weapon, 44, p);
                    else
                        Cleaver(cr, hx, hy, pose.Weapon, 34, p, false);
                    break;
                case Role::Mage:
                    Staff(cr, hx, hy, pose.Weapon, pose.Draw, grand);
                    break;
                case Role::Boss:
                    Club(cr, hx, hy, pose.Weapon, 54, p);
                    break;
                default:
                    break;
            }
            // The fist is drawn over the weapon so that the figure seems to hold it.
            Ball(cr, hx, hy, boss ? 8 : 4.5, p.Skin, 2);
        }
    });
}

struct Frame {
    std::string Name;
    Pose P;
};

// Builds the 13 frames of a kit: two idle, four walk, three attack, one hit and three die. Each
// kit gets the same frame names, whatever its role, and only the poses differ. The boss shares the
// melee attack.
std::vector<Frame> FramesOf(const Kit& k) {
    std::vector<Frame> f;
    const bool melee = k.Kind == Role::Melee || k.Kind == Role::Boss;
    const bool archer = k.Kind == Role::Archer;
    const double rest = archer ? 1.2 : 0.9;

    // The base of every other pose, copied directly or by way of the hurt pose. A change here
    // reaches all frames except where they set the field themselves.
    Pose idle;
    idle.Offhand = rest;
    if (k.Kind == Role::Melee) {
        idle.Arm = 0.8;
        idle.Weapon = 2.6;
    }
    if (archer) idle.Arm = 0.9;
    if (k.Kind == Role::Mage) {
        // Staff held out in front and tilted forward, so the orb stays clear of the face.
        idle.Arm = 1.2;
        idle.Weapon = 2.65;
        idle.Draw = 0.25;
    }
    if (k.Kind == Role::Boss) {
        idle.Arm = 0.6;
        idle.Weapon = 2.6;
        idle.Offhand = 0.5;
    }
    f.push_back({"idle_0", idle});
    Pose breathe = idle;
    // Positive is down, so the body sinks a little on the second idle frame.
    breathe.Bob = 1.5;
    breathe.Arm += 0.05;
    breathe.Offhand -= 0.05;
    breathe.Draw = idle.Draw + 0.15;
    f.push_back({"idle_1", breathe});

    // The legs always swing in opposite directions. Entries 1 and 3 are the passing frames and
    // give the same pose under two names, so the cycle can be played straight through.
    const double swing[] = {0.5, 0.0, -0.5, 0.0};
    // A leg of 28 swung by 0.5 ends about 3.4 pixels above the ground. Raising the body by 3 when
    // the legs are straight keeps the feet at nearly the same height through the walk.
    const double bob[] = {0, -3, 0, -3};
    for (int i = 0; i < 4; ++i) {
        Pose w = idle;
        w.LegFront = swing[i];
        w.LegBack = -swing[i];
        w.Bob = bob[i];
        w.Lean = 0.06;
        // The weapon arm swings against the front leg and the off hand with it: with the leg at
        // 0.5 the arm moves by -0.125 and the off hand by 0.1.
        w.Arm = idle.Arm - swing[i] * 0.25;
        w.Offhand = idle.Offhand + swing[i] * 0.2;
        f.push_back({"walk_" + std::to_string(i), w});
    }

    if (melee) {
        Pose up = idle, hit = idle, follow = idle;
        // Both angles are past pi, so the arm and even more the weapon point up and slightly
        // behind the figure. The next frame brings them down to nearly level, which is the sweep
        // that the trail suggests.
        up.Arm = 3.3;
        up.Weapon = 3.9;
        up.Lean = -0.12;
        up.LegFront = 0.2;
        hit.Arm = 1.5;
        hit.Weapon = 1.35;
        hit.Lean = 0.22;
        hit.LegFront = 0.45;
        hit.LegBack = -0.3;
        hit.Swoosh = 1;
        follow.Arm = 0.8;
        follow.Weapon = 0.7;
        follow.Lean = 0.12;
        follow.LegFront = 0.3;
        follow.LegBack = -0.2;
        follow.Swoosh = 0.35;
        f.push_back({"attack_0", up});
        f.push_back({"attack_1", hit});
        f.push_back({"attack_2", follow});
    } else if (archer) {
        Pose a0 = idle, a1 = idle, a2 = idle;
        // The bow arm comes up to nearly level, pi / 2 being about 1.57, and the draw goes from
        // 0.4 to 1. In the last frame the draw is back at the idle value of 0 and Loosed removes
        // the arrow.
        a0.Offhand = 1.45;
        a0.Draw = 0.4;
        a1.Offhand = 1.5;
        a1.Draw = 1.0;
        a1.Lean = -0.05;
        a2.Offhand = 1.5;
        a2.Loosed = true;
        a2.Lean = 0.06;
        f.push_back({"attack_0", a0});
        f.push_back({"attack_1", a1});
        f.push_back({"attack_2", a2});
    } else {
        Pose a0 = idle, a1 = idle, a2 = idle;
        // The staff is raised, thrust forward and lowered, and the glow peaks at 1 in the middle
        // frame, when the weapon angle of 1.7 points it almost straight ahead.
        a0.Arm = 2.6;
        a0.Weapon = 3.3;
        a0.Draw = 0.6;
        a0.Lean = -0.08;
        a1.Arm = 1.5;
        a1.Weapon = 1.7;
        a1.Draw = 1.0;
        a1.Lean = 0.15;
        a2.Arm = 1.1;
        a2.Weapon = 1.9;
        a2.Draw = 0.4;
        a2.Lean = 0.05;
        f.push_back({"attack_0", a0});
        f.push_back({"attack_1", a1});
        f.push_back({"attack_2", a2});
    }

    Pose hurt = idle;
    hurt.Lean = -0.25;
    hurt.Flash = 0.25;
    hurt.Hurt = true;
    hurt.Bob = 1;
    hurt.Arm = idle.Arm - 0.3;
    hurt.Offhand = idle.Offhand + 0.4;
    f.push_back({"hit_0", hurt});

    const double fall[] = {0.3, 0.75, 1.0};
    const double alpha[] = {1.0, 0.9, 0.7};
    for (int i = 0; i < 3; ++i) {
        // Starts from the hurt pose, so the backward lean and the offset carry on into the fall
        // and the hurt pose must be complete before this loop.
        Pose d = hurt;
        d.Flash = i == 0 ? 0.15 : 0;
        d.Fall = fall[i];
        d.Alpha = alpha[i];
        // The first frame keeps the squeezed eyes and some of the flash. The crossed eyes start
        // with the second.
        d.Dead = i > 0;
        d.Hurt = i == 0;
        // The arms open as the body falls: the weapon arm goes from 0.75 through about 1.43 to
        // 1.8.
        d.Arm = 0.3 + fall[i] * 1.5;
        d.Offhand = 0.6 + fall[i] * 1.2;
        d.LegFront = fall[i] * 0.6;
        f.push_back({"die_" + std::to_string(i), d});
    }
    return f;
}

Surface PaintFrame(const Kit& k, const Pose& pose) {
    // PaintTroops works out the same density for the pivot and the pixels per unit, so the two
    // expressions have to agree.
    const int density = k.Kind == Role::Boss ? k_BossDensity : 1;
    const int size = k_Frame * density;
    Surface img = NewImage(size, size);
    Context ctx = NewContext(img);
    cairo_t* cr = ctx.get();
    // From here on the drawing is in units of the 160 pixel frame. The boss gets a 320 pixel image
    // with the same coordinates.
    cairo_scale(cr, density, density);
    const bool boss = k.Kind == Role::Boss;
    // The boss fills more of its frame: it is the giant of the map.
    const double figure = boss ? 0.82 : 1.0;
    cairo_translate(cr, k_Frame / 2.0, k_Ground);

    // Drawn outside the group below, so it neither topples, fades nor flashes with the body. It
    // widens by 60 percent in a full fall: the radius goes from 24 to 38.4, or from 44 to 70.4 for
    // the boss, which still fits the half width of 80.
    DrawTroopShadow(cr, 0, 0, (boss ? 44 : 24) * (1 + pose.Fall * 0.6), boss ? 11 : 7);

    const Palette p = PaletteOf(k);
    // The figure is painted into its own layer and then faded as a whole. Fading each part on its
    // own would let the covered parts show through. Popping the group also undoes the scaling and
    // rotation made inside it.
    cairo_push_group(cr);
    // The origin is on the ground line, so scaling shrinks the figure towards its feet and they
    // stay on the pivot.
    cairo_scale(cr, figure, figure);
    if (pose.Fall > 0) {
        // Topple backwards about the middle of the body while sinking, so the lying figure rests
        // on the ground inside the frame.
        const double centre = boss ? -72 : -53, resting = boss ? -36 : -22;
        // The three calls act on a point in reverse order: the body's centre goes to the origin,
        // is rotated, and is then set down at its new height. For an ordinary figure that height
        // goes from -53 to -43.7 at a Fall of 0.3 and to -22 at 1.
        cairo_translate(cr, 0, centre + (resting - centre) * pose.Fall);
        // Clockwise takes the head to the right, which is backwards for a figure facing left. A
        // full fall turns it 84.6 degrees, slightly short of flat.
        cairo_rotate(cr, pose.Fall * M_PI / 2 * 0.94);
        cairo_translate(cr, 0, -centre);
    }
    DrawFigure(cr, k, p, pose);
    cairo_pattern_t* body = cairo_pop_group(cr);
    cairo_set_source(cr, body);
    cairo_paint_with_alpha(cr, pose.Alpha);
    if (pose.Flash > 0) {
        // Uses the body as a mask, so the white lands only where the figure has pixels. The
        // strength is scaled by Alpha to match a faded body. At 0.25 the colour becomes a quarter
        // white.
        cairo_set_source_rgba(cr, 1, 1, 1, pose.Flash * pose.Alpha);
        cairo_mask(cr, body);
    }
    // Popping the group handed us this pattern, and it is needed both as source and as mask, so it
    // can be released only now.
    cairo_pattern_destroy(body);
    return img;
}

// The list is built on the first call and shared afterwards. Its order is also the order in which
// the sprites enter the atlas and its index.
const std::vector<Kit>& Kits() {
    static const std::vector<Kit> kits = {
        {"PlayerMelee1", true, Role::Melee, 1},  {"PlayerMelee2", true, Role::Melee, 2},
        {"PlayerRange1", true, Role::Archer, 1}, {"PlayerRange2", true, Role::Archer, 2},
        {"EnemyMelee1", false, Role::Melee, 1},  {"EnemyMelee2", false, Role::Melee, 2},
        {"EnemyRange1", false, Role::Mage, 1},   {"EnemyRange2", false, Role::Mage, 2},
        {"EnemyBoss", false, Role::Boss, 1},
    };
    return kits;
}

}  // namespace

void DrawTroopShadow(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // A gradient on a unit circle, stretched to the wanted ellipse by the scaling below, so one
    // set of stops serves any size.
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.05, 0.1, 0.15, 0.4);
    cairo_pattern_add_color_stop_rgba(p, 0.7, 0.05, 0.1, 0.15, 0.28);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.05, 0.1, 0.15, 0);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Must come before the source is set, because cairo fixes a pattern to the transformation in
    // force at that moment. Neither radius may be zero, since such a scale cannot be inverted and
    // puts the context into an error state.
    cairo_scale(cr, rx, ry);
    cairo_set_source(cr, p);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(p);
}

// Adds one sprite for each frame of each kit, named like PlayerMelee1_idle_0. An exception from
// Add ends the run with the earlier sprites already in the atlas.
void PaintTroops(SpriteAtlas& atlas) {
    for (const Kit& k : Kits()) {
        const int density = k.Kind == Role::Boss ? k_BossDensity : 1;
        for (const Frame& f : FramesOf(k)) {
            Surface full = PaintFrame(k, f.P);
            // Frames are cut to what they show (about half the pixels of the full square); the
            // pivot follows, so the feet stay on the troop's position in every frame.
            const int size = k_Frame * density;
            // The feet point in pixels of the full image: (80, 144), or (160, 288) for the boss.
            const int pivotX = size / 2, pivotY = static_cast<int>(k_Ground * density);
            const Trim t = TrimToContent(full.get(), pivotX, pivotY);
            // The pivot is given as a fraction of the cropped image, and y is flipped because the
            // index counts from the bottom. With a crop at (40, 30) of 90 by 120 pixels, the pivot
            // (80, 144) becomes 40 / 90 = 0.44 and 1 - 114 / 120 = 0.05. The casts to double
            // prevent integer division.
            atlas.Add(k.Name + "_" + f.Name, Crop(full.get(), t.X, t.Y, t.W, t.H), double(pivotX - t.X) / t.W,
                      1.0 - double(pivotY - t.Y) / t.H, k_FramePpu * density);
        }
    }
}

}  // namespace artgen
