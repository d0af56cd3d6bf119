// Drawing helpers shared by every sprite painter: colours, paths, shading, blur, text, random.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace artgen {

// One owned Cairo surface; destroyed with the handle.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// A fully transparent premultiplied ARGB32 image.
Surface NewImage(int width, int height);
Context NewContext(const Surface& surface);

struct Color {
    double r = 0, g = 0, b = 0, a = 1;

    // 0xRRGGBB, opaque.
    static Color Hex(std::uint32_t rgb, double alpha = 1.0);
    Color WithAlpha(double alpha) const { return {r, g, b, alpha}; }
    // Mixes towards white (amount > 0) or black (amount < 0); |amount| in 0..1.
    Color Shade(double amount) const;
    Color Mix(const Color& other, double t) const;
};

void SetColor(cairo_t* cr, const Color& c);

// The one outline colour of the whole game's art, so every sprite reads as the same style.
inline const Color k_Ink = Color::Hex(0x2a1f3d);

// Light comes from the upper left everywhere: fills get a gradient from lit (upper left) to
// shaded (lower right) across the given box.
void ShadedFill(cairo_t* cr, const Color& base, double x0, double y0, double x1, double y1,
                double light = 0.25, double dark = -0.25);
// Fills the current path with a shaded gradient over its extents and strokes it with ink;
// the path is consumed.
void FillInk(cairo_t* cr, const Color& base, double inkWidth, double light = 0.25, double dark = -0.25);

// Quadratic curve from the current point, through control (cx, cy), to (x, y).
void QuadTo(cairo_t* cr, double cx, double cy, double x, double y);

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
// A regular star or spiky circle: n points alternating between outer and inner radius.
void Star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation = 0);

// A gold coin with a star, centred at (cx, cy); the game's coin and the counter's icon alike.
void Coin(cairo_t* cr, double cx, double cy, double r);

// In-place box blur (three passes approximate a gaussian) of a premultiplied image.
void Blur(cairo_surface_t* surface, int radius);

// Paints a soft shadow of the path built by `shape` onto `cr`, whose target is width x height:
// the shape is drawn with cr's current transform into a scratch image, blurred and composited
// with the given colour, offset by (dx, dy) device pixels.
template <typename F>
void SoftShadow(cairo_t* cr, int width, int height, F&& shape, const Color& color, double dx, double dy,
                int blur);

// The bold sans face used for every word the art carries; resolved through the system's font
// configuration when the program runs.
void SelectBoldFont(cairo_t* cr, double size);
void SelectRegularFont(cairo_t* cr, double size);
// Text centred on (cx, cy) with an ink outline; `outline` 0 draws plain filled text.
void OutlinedText(cairo_t* cr, const std::string& text, double cx, double cy, const Color& fill,
                  const Color& outline, double outlineWidth);

// Points spaced about `step` apart along the current path (flattened); the path is kept.
struct Point {
    double x, y;
};
std::vector<Point> SamplePath(cairo_t* cr, double step);
// A new closed path through `points` in order.
void Polygon(cairo_t* cr, std::initializer_list<Point> points);

// Small deterministic generator so the art is the same on every run and every library.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : _state(seed ^ 0x9E3779B97F4A7C15ull) {}
    std::uint64_t Next();
    // Uniform in [lo, hi).
    double Range(double lo, double hi);

private:
    std::uint64_t _state;
};

// The smallest rectangle holding every visible pixel and the pixel (keepX, keepY), with one
// transparent pixel of margin where the image allows.
struct Trim {
    int X, Y, W, H;
};
Trim TrimToContent(cairo_surface_t* image, int keepX, int keepY);

// Copies a sub-rectangle into a new image of its own.
Surface Crop(cairo_surface_t* src, int x, int y, int w, int h);

template <typename F>
void SoftShadow(cairo_t* cr, int width, int height, F&& shape, const Color& color, double dx, double dy,
                int blur) {
    Surface scratch = NewImage(width, height);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    {
        Context sc = NewContext(scratch);
        cairo_set_matrix(sc.get(), &m);
        shape(sc.get());
        cairo_set_source_rgba(sc.get(), 0, 0, 0, 1);
        cairo_fill(sc.get());
    }
    cairo_surface_flush(scratch.get());
    Blur(scratch.get(), blur);
    cairo_surface_mark_dirty(scratch.get());
    cairo_save(cr);
    cairo_identity_matrix(cr);
    SetColor(cr, color);
    cairo_mask_surface(cr, scratch.get(), dx, dy);
    cairo_restore(cr);
}

}  // namespace artgen
