// Island cells: each shape is painted whole through every cell's window, so a piece's cells join.
#include "Artwork.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace artgen {

namespace {

constexpr int k_Cell = k_IslandPpu;  // one tile is one world unit

struct GridCell {
    int C = 0, R = 0;  // column to the right, row downwards (image order)
    bool operator<(const GridCell& o) const { return R != o.R ? R < o.R : C < o.C; }
};

struct ShapeCell {
    GridCell Cell;
    std::string Suffix;  // "" for the single cell, "_0".."_2" for the parts of larger shapes
};

struct Shape {
    std::string Prefix;
    std::vector<ShapeCell> Cells;
};

// The cells and their end numbers as the piece code names them: in a two-cell shape the left
// or upper cell is _0; in an L the elbow is _1 and the ends are numbered as below.
//   L1: elbow lower-right; _0 lower-left, _2 upper-right.
//   L2: elbow upper-left;  _0 lower-left, _2 upper-right.
//   L3: elbow lower-left;  _0 lower-right, _2 upper-left.
//   L4: elbow upper-right; _0 upper-left, _2 lower-right. Only a template whose centre cell
//       is the upper-left one gets this order; with the centre at the lower-right the piece
//       code swaps _0 and _2, which no single drawing can satisfy.
const std::vector<Shape>& Shapes() {
    static const std::vector<Shape> shapes = {
        {"1x1", {{{0, 0}, ""}}},
        {"2x1", {{{0, 0}, "_0"}, {{1, 0}, "_1"}}},
        {"1x2", {{{0, 0}, "_0"}, {{0, 1}, "_1"}}},
        {"L1", {{{0, 1}, "_0"}, {{1, 1}, "_1"}, {{1, 0}, "_2"}}},
        {"L2", {{{0, 1}, "_0"}, {{0, 0}, "_1"}, {{1, 0}, "_2"}}},
        {"L3", {{{1, 1}, "_0"}, {{0, 1}, "_1"}, {{0, 0}, "_2"}}},
        {"L4", {{{0, 0}, "_0"}, {{1, 0}, "_1"}, {{1, 1}, "_2"}}},
        // Only maps use it (the starting land), read like a page: _0 _1 above, _2 _3 below.
        {"2x2", {{{0, 0}, "_0"}, {{1, 0}, "_1"}, {{0, 1}, "_2"}, {{1, 1}, "_3"}}},
    };
    return shapes;
}

struct Vertex {
    double X, Y;        // corner of the cell grid, in cells
    double DinX, DinY;  // unit direction of the edge arriving here
    double DoutX, DoutY;
};

// The outline of a union of cells as its corners, clockwise on screen (interior on the right
// of travel). Shapes here never touch only at a corner, so every corner has one way on.
std::vector<Vertex> Outline(const std::set<GridCell>& cells) {
    auto has = [&](int c, int r) { return cells.count({c, r}) > 0; };
    std::map<std::pair<int, int>, std::pair<int, int>> next;  // edge start -> edge end
    for (const GridCell& g : cells) {
        const int c = g.C, r = g.R;
        if (!has(c, r - 1)) next[{c, r}] = {c + 1, r};
        if (!has(c + 1, r)) next[{c + 1, r}] = {c + 1, r + 1};
        if (!has(c, r + 1)) next[{c + 1, r + 1}] = {c, r + 1};
        if (!has(c - 1, r)) next[{c, r + 1}] = {c, r};
    }
    std::vector<std::pair<int, int>> pts;
    auto start = next.begin()->first;
    auto p = start;
    do {
        pts.push_back(p);
        p = next.at(p);
    } while (p != start);

    auto dir = [](std::pair<int, int> a, std::pair<int, int> b) {
        return std::pair<int, int>{(b.first > a.first) - (b.first < a.first),
                                   (b.second > a.second) - (b.second < a.second)};
    };
    std::vector<Vertex> out;
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        auto prev = pts[(i + n - 1) % n], cur = pts[i], nxt = pts[(i + 1) % n];
        auto din = dir(prev, cur), dout = dir(cur, nxt);
        if (din == dout) continue;  // straight through: not a corner
        out.push_back({double(cur.first), double(cur.second), double(din.first), double(din.second),
                       double(dout.first), double(dout.second)});
    }
    return out;
}

struct Insets {
    double Top, Right, Bottom, Left;  // by the side the edge faces
    double For(double dx, double dy) const {
        // Outward normal of a clockwise edge with direction (dx, dy) is (dy, -dx).
        const double ox = dy, oy = -dx;
        if (oy < 0) return Top;
        if (ox > 0) return Right;
        if (oy > 0) return Bottom;
        return Left;
    }
};

// Appends the outline moved inwards by the insets, with rounded corners: convex corners get
// radius `convex`, inner corners `concave`.
void IslandPath(cairo_t* cr, const std::vector<Vertex>& outline, const Insets& in, double convex,
                double concave) {
    struct P {
        double x, y, dinx, diny, doutx, douty;
    };
    std::vector<P> pts;
    for (const Vertex& v : outline) {
        // Inward normal of a direction (dx, dy) is (-dy, dx).
        const double ia = in.For(v.DinX, v.DinY), ib = in.For(v.DoutX, v.DoutY);
        pts.push_back({v.X * k_Cell + ia * -v.DinY + ib * -v.DoutY, v.Y * k_Cell + ia * v.DinX + ib * v.DoutX,
                       v.DinX, v.DinY, v.DoutX, v.DoutY});
    }
    const size_t n = pts.size();
    constexpr double k = 0.5523;  // cubic approximation of a quarter circle
    cairo_new_sub_path(cr);
    for (size_t i = 0; i < n; ++i) {
        const P& v = pts[i];
        const P& prev = pts[(i + n - 1) % n];
        const P& nxt = pts[(i + 1) % n];
        const double lin = std::hypot(v.x - prev.x, v.y - prev.y);
        const double lout = std::hypot(nxt.x - v.x, nxt.y - v.y);
        const bool isConvex = v.dinx * v.douty - v.diny * v.doutx > 0;
        const double r = std::min({isConvex ? convex : concave, lin / 2, lout / 2});
        const double ax = v.x - v.dinx * r, ay = v.y - v.diny * r;
        const double bx = v.x + v.doutx * r, by = v.y + v.douty * r;
        if (i == 0)
            cairo_move_to(cr, ax, ay);
        else
            cairo_line_to(cr, ax, ay);
        cairo_curve_to(cr, ax + v.dinx * r * k, ay + v.diny * r * k, bx - v.doutx * r * k,
                       by - v.douty * r * k, bx, by);
    }
    cairo_close_path(cr);
}

// Paints `color` over the part of the path's area that is not covered by the same area moved
// by (dx, dy), softened: a lit or shaded rim along the edges that face away from the shift.
// The scratch reaches past the w x h sprite by the blur's reach (three box passes), so a rim
// at the sprite's edge is blurred with the land beyond it, just as the neighbouring cell's
// sprite blurs it, and the two agree where they overlap.
template <typename PathFn>
void Rim(cairo_t* cr, int w, int h, PathFn&& path, double dx, double dy, const Color& color, int blur) {
    const int pad = 3 * blur;
    Surface scratch = NewImage(w + 2 * pad, h + 2 * pad);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    {
        Context sc = NewContext(scratch);
        cairo_translate(sc.get(), pad, pad);
        cairo_transform(sc.get(), &m);
        path(sc.get());
        cairo_set_source_rgba(sc.get(), 0, 0, 0, 1);
        cairo_fill(sc.get());
        cairo_set_operator(sc.get(), CAIRO_OPERATOR_DEST_OUT);
        cairo_translate(sc.get(), dx, dy);
        path(sc.get());
        cairo_fill(sc.get());
    }
    Blur(scratch.get(), blur);
    cairo_save(cr);
    path(cr);
    cairo_clip(cr);
    cairo_identity_matrix(cr);
    SetColor(cr, color);
    cairo_mask_surface(cr, scratch.get(), -pad, -pad);
    cairo_restore(cr);
}

struct Look {
    double Lift;          // how far the top surface stops short of a south-facing edge
    double Hang;          // how far the front face hangs below a south-facing edge
    double Beach;         // width of the sand between the water and the grass
    double Bump;          // radius of the scallops along the grass edge; they must stay on the sand
    Color Face, FaceLow;  // front face, top and bottom of it
    Color Rim;            // the band between the face and the grass
    bool Strata;          // layered soil on the face (a chunk of land lifted out of the ground)
    bool Foam;            // white water around it (lying in the sea)
};

const Color k_Grass = Color::Hex(0x7ad04b);
const Color k_GrassEdge = Color::Hex(0x3f8f34);

// A cell's sprite is a window onto the whole island from k_Skirt above its tile to k_Skirt
// below it, drawn at the size it is shown. The skirt is a whole number of pixels, so in every
// overlap of two cells both sprites hold the same pixels, and the lower one, drawn on top,
// changes nothing there.
constexpr int k_Skirt = k_IslandSkirt;

// Paints the island made of `cells` as seen through the sprite window of cell `window`.
// Geometry is in pixels of the sprite: k_Cell per tile on both axes, y down, cell (c, r) at
// (c * k_Cell, r * k_Cell).
Surface PaintShape(const std::set<GridCell>& cells, const Look& look, std::uint64_t seed,
                   const GridCell& window) {
    const int w = k_Cell, h = k_IslandCellHeight;
    Surface img = NewImage(w, h);
    Context ctx = NewContext(img);
    cairo_t* cr = ctx.get();
    cairo_translate(cr, -window.C * k_Cell, -(window.R * k_Cell - k_Skirt));
    const std::vector<Vertex> outline = Outline(cells);

    const double m = 2.5;  // a thin line of water at closed edges, so neighbouring pieces nearly touch
    const Insets base{m, m, -look.Hang, m};
    const Insets top{m, m, m + look.Lift, m};
    const Insets grass{m + look.Beach, m + look.Beach + 1, m + look.Lift + look.Beach + 1,
                       m + look.Beach + 1};
    auto basePath = [&](cairo_t* c) { IslandPath(c, outline, base, 30, 10); };
    auto topPath = [&](cairo_t* c) { IslandPath(c, outline, top, 28, 10); };
    auto grassCore = [&](cairo_t* c) { IslandPath(c, outline, grass, 22, 14); };

    // Scalloped grass edge: bumps along the grass outline, unified with it by stroking every
    // piece first and filling them all afterwards (the fills hide the inner strokes).
    std::vector<Point> bumps;
    {
        cairo_new_path(cr);
        grassCore(cr);
        bumps = SamplePath(cr, 15);
        cairo_new_path(cr);
    }
    const double bumpR = look.Bump;
    auto grassPath = [&](cairo_t* c) {
        grassCore(c);
        for (const Point& p : bumps) {
            cairo_new_sub_path(c);
            cairo_arc(c, p.x, p.y, bumpR, 0, 2 * M_PI);
        }
    };

    if (look.Foam) {
        basePath(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
    }

    // Front face and silhouette.
    basePath(cr);
    {
        int rows = 0;
        for (const GridCell& g : cells) rows = std::max(rows, g.R + 1);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, rows * k_Cell + k_Skirt);
        cairo_pattern_add_color_stop_rgba(p, 0, look.Face.r, look.Face.g, look.Face.b, 1);
        cairo_pattern_add_color_stop_rgba(p, 1, look.FaceLow.r, look.FaceLow.g, look.FaceLow.b, 1);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    if (look.Strata) {
        // Soil layers: wavy lines following the bottom edges, clipped to the face.
        cairo_save(cr);
        basePath(cr);
        cairo_clip(cr);
        for (int layer = 1; layer <= 2; ++layer) {
            cairo_save(cr);
            cairo_translate(cr, 0, layer * (look.Lift + look.Hang) / 3.0);
            topPath(cr);
            SetColor(cr, look.FaceLow.Shade(-0.25).WithAlpha(0.55));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
        cairo_restore(cr);
    }
    basePath(cr);
    SetColor(cr, k_Ink);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);

    // Top surface: the beach (or the soil rim of a lifted chunk).
    topPath(cr);
    SetColor(cr, look.Rim);
    cairo_fill(cr);
    Rim(cr, w, h, topPath, -3, -4, look.Rim.Shade(-0.25), 2);
    topPath(cr);
    SetColor(cr, look.FaceLow.Shade(-0.2).WithAlpha(0.8));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    if (look.Foam) {
        // Wet sand line just inside the beach.
        cairo_save(cr);
        topPath(cr);
        cairo_clip(cr);
        topPath(cr);
        SetColor(cr, look.Rim.Shade(-0.12));
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        cairo_restore(cr);
    }

    // Grass.
    grassPath(cr);
    SetColor(cr, k_GrassEdge);
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
    grassPath(cr);
    SetColor(cr, k_Grass);
    cairo_fill(cr);
    Rim(cr, w, h, grassPath, 5, 6, k_Grass.Shade(0.35).WithAlpha(0.85), 3);
    Rim(cr, w, h, grassPath, -5, -6, k_Grass.Shade(-0.22).WithAlpha(0.8), 3);

    // Tufts and flowers, kept clear of the cell borders so a cut never runs through one.
    Rng rng(seed);
    for (const GridCell& g : cells) {
        for (int i = 0; i < 5; ++i) {
            const double x = g.C * k_Cell + rng.Range(26, k_Cell - 26);
            const double y = g.R * k_Cell + rng.Range(26, k_Cell - 30);
            const int kind = static_cast<int>(rng.Range(0, 3));
            cairo_new_path(cr);
            grassCore(cr);
            const bool inside = cairo_in_fill(cr, x, y) && cairo_in_fill(cr, x - 14, y) &&
                                cairo_in_fill(cr, x + 14, y) && cairo_in_fill(cr, x, y + 12);
            cairo_new_path(cr);
            if (!inside) continue;
            if (kind < 2) {
                SetColor(cr, k_Grass.Shade(-0.3));
                cairo_set_line_width(cr, 2);
                cairo_move_to(cr, x - 5, y - 5);
                cairo_line_to(cr, x - 2, y + 2);
                cairo_line_to(cr, x, y - 7);
                cairo_line_to(cr, x + 2, y + 2);
                cairo_line_to(cr, x + 5, y - 4);
                cairo_stroke(cr);
            } else {
                const Color petals = (i % 2) ? Color::Hex(0xfff3a0) : Color::Hex(0xffffff);
                for (int k = 0; k < 5; ++k) {
                    double a = k * 2 * M_PI / 5;
                    cairo_new_path(cr);
                    cairo_arc(cr, x + std::cos(a) * 3, y + std::sin(a) * 3, 2.4, 0, 2 * M_PI);
                    SetColor(cr, petals);
                    cairo_fill(cr);
                }
                cairo_arc(cr, x, y, 1.8, 0, 2 * M_PI);
                SetColor(cr, Color::Hex(0xf0a030));
                cairo_fill(cr);
            }
        }
    }
    return img;
}

// The island's silhouette on the map, its foam left out, in plain white through the window of cell
// `window`: the tile's back layer under land and the ghost of a dragged piece, tinted by the game.
Surface PaintSilhouette(const std::set<GridCell>& cells, const Look& look, const GridCell& window) {
    Surface img = NewImage(k_Cell, k_IslandCellHeight);
    Context ctx = NewContext(img);
    cairo_t* cr = ctx.get();
    cairo_translate(cr, -window.C * k_Cell, -(window.R * k_Cell - k_Skirt));
    const double m = 2.5;  // as the island's own base, so the layer never shows past the art
    IslandPath(cr, Outline(cells), Insets{m, m, -look.Hang, m}, 30, 10);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    return img;
}

}  // namespace

Surface PaintIslandPreview(const SpriteAtlas& islands) {
    // Shapes side by side, shop stage on the top row and map stage below, on the sea colour.
    const double gap = 0.5, tile = k_Cell;
    const int width = static_cast<int>((Shapes().size() * (2 + gap) + gap) * tile);
    const int height = static_cast<int>((gap + 2 * (2 + gap)) * tile);
    Surface img = NewImage(width, height);
    Context ctx = NewContext(img);
    cairo_t* cr = ctx.get();
    cairo_set_source_rgb(cr, 0.3333333, 0.8588236, 1.0);
    cairo_paint(cr);
    auto find = [&](const std::string& name) -> const SpriteImage* {
        for (const SpriteImage& s : islands.Sprites())
            if (s.Name == name) return &s;
        return nullptr;
    };
    for (size_t stage = 0; stage < IslandStages().size(); ++stage) {
        for (size_t i = 0; i < Shapes().size(); ++i) {
            const Shape& shape = Shapes()[i];
            const double ox = (gap + i * (2 + gap)) * tile, oy = (gap + stage * (2 + gap)) * tile;
            // Upper rows first: the game draws lower rows over upper ones.
            std::vector<ShapeCell> cells = shape.Cells;
            std::sort(cells.begin(), cells.end(),
                      [](const ShapeCell& a, const ShapeCell& b) { return a.Cell.R < b.Cell.R; });
            for (const ShapeCell& c : cells) {
                const SpriteImage* s = find(shape.Prefix + IslandStages()[stage] + c.Suffix);
                if (!s) continue;
                // The sprite's pivot on the tile's centre, at one sprite pixel per sheet pixel.
                const double w = cairo_image_surface_get_width(s->Image.get());
                const double h = cairo_image_surface_get_height(s->Image.get());
                cairo_set_source_surface(cr, s->Image.get(), ox + (c.Cell.C + 0.5) * tile - s->PivotX * w,
                                         oy + (c.Cell.R + 0.5) * tile - (1 - s->PivotY) * h);
                cairo_paint(cr);
            }
        }
    }
    return img;
}

const std::vector<std::string>& IslandStages() {
    static const std::vector<std::string> stages = {"_00", "_01"};
    return stages;
}

void PaintIslands(SpriteAtlas& atlas) {
    // "_00": the piece in the shop, a chunk of land with its soil showing.
    const Look shop{16,   7,    9, 5, Color::Hex(0xa56a3c), Color::Hex(0x6e4226), Color::Hex(0xe8c58c),
                    true, false};
    // "_01": land lying in the sea, with a beach and foam.
    const Look map{6,     7,   11, 6, Color::Hex(0xe0a860), Color::Hex(0xb47842), Color::Hex(0xf8e0a4),
                   false, true};
    std::uint64_t seed = 1;
    for (const std::string& stage : IslandStages()) {
        const Look& look = stage == "_00" ? shop : map;
        for (const Shape& shape : Shapes()) {
            std::set<GridCell> cells;
            for (const ShapeCell& c : shape.Cells) cells.insert(c.Cell);
            for (const ShapeCell& c : shape.Cells) {
                // One sprite per cell with the pivot at its centre, which is the tile's centre too as
                // the skirts are equal; every cell of a shape is painted with the same seed so their
                // decorations agree.
                atlas.Add(shape.Prefix + stage + c.Suffix, PaintShape(cells, look, seed, c.Cell), 0.5, 0.5,
                          k_IslandPpu);
            }
            ++seed;
        }
    }
    for (const Shape& shape : Shapes()) {
        std::set<GridCell> cells;
        for (const ShapeCell& c : shape.Cells) cells.insert(c.Cell);
        for (const ShapeCell& c : shape.Cells)
            atlas.Add(shape.Prefix + k_IslandBackStage + c.Suffix, PaintSilhouette(cells, map, c.Cell), 0.5,
                      0.5, k_IslandPpu);
    }
}

}  // namespace artgen
