// Drawing helpers shared by every sprite painter.
#include "Paint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace artgen {

// Wraps Cairo with the drawing steps that sprite painters build on, plus pixel-level work on
// finished images. RoundedRect, Ellipse and Star add outlines to the context's current path;
// ShadedFill paints that path and keeps it, while FillInk paints it and leaves the path empty for
// the next shape. Blur and TrimToContent bypass Cairo and read the pixel memory, so they flush
// pending drawing first. Crop builds its result from NewImage and NewContext, which hand ownership
// to the caller through the smart pointer types.
Surface NewImage(int width, int height) {
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    // A fresh image surface is already cleared to transparent.
    return s;
}

// Round joins and caps are set here so that ink outlines have soft corners without each painter
// asking for them. Cairo contexts hold their own reference to the target surface.
Context NewContext(const Surface& surface) {
    Context c(cairo_create(surface.get()));
    cairo_set_antialias(c.get(), CAIRO_ANTIALIAS_BEST);
    cairo_set_line_join(c.get(), CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(c.get(), CAIRO_LINE_CAP_ROUND);
    return c;
}

// Each byte is scaled to 0..1, so 0xf7b928 gives r = 247 / 255, about 0.97. Bits above the low 24
// are ignored.
Color Color::Hex(std::uint32_t rgb, double alpha) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

// The target carries this colour's own alpha, so shading never changes opacity. Shade(-0.25) on
// white gives r = 1 + (0.16 - 1) * 0.25 = 0.79.
Color Color::Shade(double amount) const {
    if (amount >= 0) return Mix({1, 1, 1, a}, amount);
    // Shadows lean towards a cool purple instead of grey so shaded colours stay lively.
    return Mix({0.16, 0.10, 0.26, a}, -amount);
}

// Linear per channel, alpha included: t = 0 gives this colour and t = 1 gives the other. t is not
// clamped, so values outside 0..1 overshoot.
Color Color::Mix(const Color& o, double t) const {
    return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
}

void SetColor(cairo_t* cr, const Color& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// The base colour sits at 0.45, slightly nearer the lit end. The path survives so the caller can
// stroke it, and the caller must then clear it.
void ShadedFill(cairo_t* cr, const Color& base, double x0, double y0, double x1, double y1, double light,
                double dark) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    Color l = base.Shade(light);
    Color d = base.Shade(dark);
    cairo_pattern_add_color_stop_rgba(p, 0.0, l.r, l.g, l.b, l.a);
    cairo_pattern_add_color_stop_rgba(p, 0.45, base.r, base.g, base.b, base.a);
    cairo_pattern_add_color_stop_rgba(p, 1.0, d.r, d.g, d.b, d.a);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    // The context keeps its own reference to the pattern, so this releases just the one held here.
    cairo_pattern_destroy(p);
}

// The stroke is centred on the path, so half of inkWidth falls outside the shape and half covers
// the fill.
void FillInk(cairo_t* cr, const Color& base, double inkWidth, double light, double dark) {
    double x0, y0, x1, y1;
    cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    ShadedFill(cr, base, x0, y0, x1, y1, light, dark);
    if (inkWidth > 0) {
        SetColor(cr, k_Ink);
        cairo_set_line_width(cr, inkWidth);
        cairo_stroke(cr);
    } else {
        // Without a stroke to consume the path, it must be dropped here or the next shape would be
        // added to it.
        cairo_new_path(cr);
    }
}

// Raises the quadratic to the cubic Cairo needs by moving two thirds of the way from each end to
// the control point. From (0, 0) through (3, 3) to (6, 0), the cubic controls are (2, 2) and (4,
// 2). A current point must be set beforehand.
void QuadTo(cairo_t* cr, double cx, double cy, double x, double y) {
    double x0, y0;
    cairo_get_current_point(cr, &x0, &y0);
    cairo_curve_to(cr, x0 + (cx - x0) * 2 / 3, y0 + (cy - y0) * 2 / 3, x + (cx - x) * 2 / 3,
                   y + (cy - y) * 2 / 3, x, y);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Keeps opposite corners from overlapping: a 10 x 4 box asked for radius 5 gets 2. The
    // straight sides come from the lines cairo_arc adds between arcs.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

// The path is built in a scaled space, but the transform is restored before any stroke, so line
// widths stay even. Both radii must be non-zero, as Cairo rejects a scale that cannot be inverted.
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void Star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Subtracting a quarter turn puts the first outer tip straight up. Five points give ten
        // vertices, 36 degrees apart.
        double ang = rotation - M_PI / 2 + i * M_PI / points;
        double rad = (i % 2 == 0) ? outer : inner;
        double x = cx + std::cos(ang) * rad;
        double y = cy + std::sin(ang) * rad;
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// Expects an empty path, since the first arc would otherwise be joined to the current point. Sizes
// are fractions of r, so r = 50 gives a rim ink of 6 and a ring of radius 36.
void Coin(cairo_t* cr, double cx, double cy, double r) {
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    FillInk(cr, Color::Hex(0xf7b928), r * 0.12, 0.45, -0.25);
    cairo_arc(cr, cx, cy, r * 0.72, 0, 2 * M_PI);
    SetColor(cr, Color::Hex(0xd98e14));
    cairo_set_line_width(cr, r * 0.08);
    cairo_stroke(cr);
    Star(cr, cx, cy, r * 0.45, r * 0.2, 5);
    SetColor(cr, Color::Hex(0xfff0a8));
    cairo_fill_preserve(cr);
    SetColor(cr, Color::Hex(0xd98e14));
    cairo_set_line_width(cr, r * 0.05);
    cairo_stroke(cr);
    Ellipse(cr, cx - r * 0.42, cy - r * 0.45, r * 0.2, r * 0.12);
    SetColor(cr, Color{1, 1, 1, 0.8});
    cairo_fill(cr);
}

namespace {

// One box-blur pass along rows (or columns, by stride) of a 4-channel image.
void BoxPass(std::uint8_t* data, int count, int length, int stepLine, int stepPixel, int radius,
             std::vector<std::uint8_t>& line) {
    // The line is copied out first so that results written in place are not read back as input.
    line.resize(static_cast<size_t>(length) * 4);
    const int window = radius * 2 + 1;
    for (int l = 0; l < count; ++l) {
        std::uint8_t* base = data + static_cast<size_t>(l) * stepLine;
        for (int i = 0; i < length; ++i)
            std::memcpy(&line[static_cast<size_t>(i) * 4], base + static_cast<size_t>(i) * stepPixel, 4);
        for (int ch = 0; ch < 4; ++ch) {
            int sum = 0;
            // Samples beyond the ends count as transparent, so blurred shapes fade at the border.
            for (int i = -radius; i <= radius; ++i)
                if (i >= 0 && i < length) sum += line[static_cast<size_t>(i) * 4 + ch];
            for (int i = 0; i < length; ++i) {
                base[static_cast<size_t>(i) * stepPixel + ch] =
                    static_cast<std::uint8_t>((sum + window / 2) / window);
                // Slides the window by one sample instead of summing again, so the cost per pixel
                // does not depend on the radius.
                int add = i + radius + 1;
                int sub = i - radius;
                if (add < length) sum += line[static_cast<size_t>(add) * 4 + ch];
                if (sub >= 0) sum -= line[static_cast<size_t>(sub) * 4 + ch];
            }
        }
    }
}

}  // namespace

void Blur(cairo_surface_t* surface, int radius) {
    if (radius <= 0) return;
    cairo_surface_flush(surface);
    std::uint8_t* data = cairo_image_surface_get_data(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<std::uint8_t> line;
    for (int pass = 0; pass < 3; ++pass) {
        // Rows first, then columns by swapping the two strides. Three passes of radius 2 spread a
        // pixel by at most 6 in each direction.
        BoxPass(data, h, w, stride, 4, radius, line);
        BoxPass(data, w, h, 4, stride, radius, line);
    }
    // Tells Cairo the pixels were changed behind its back.
    cairo_surface_mark_dirty(surface);
}

void SelectBoldFont(cairo_t* cr, double size) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
}

void SelectRegularFont(cairo_t* cr, double size) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

// Measures with the font and size already selected on the context, so select them first.
void OutlinedText(cairo_t* cr, const std::string& text, double cx, double cy, const Color& fill,
                  const Color& outline, double outlineWidth) {
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    cairo_font_extents_t fext;
    cairo_font_extents(cr, &fext);
    // Removing the bearing centres the ink itself: width 40, bearing 2 and cx 100 give x = 78,
    // with ink from 80 to 120.
    double x = cx - ext.width / 2 - ext.x_bearing;
    // Centre on the cap height rather than the ink box so words with and without descenders line up.
    double y = cy + (fext.ascent - fext.descent) / 2 - fext.descent * 0.25;
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    // Stroked before the fill, so an opaque fill hides the inner half and an outline width of 6
    // shows about 3.
    if (outlineWidth > 0) {
        SetColor(cr, outline);
        cairo_set_line_width(cr, outlineWidth);
        cairo_stroke_preserve(cr);
    }
    SetColor(cr, fill);
    cairo_fill(cr);
}

void Polygon(cairo_t* cr, std::initializer_list<Point> points) {
    cairo_new_path(cr);
    for (const Point& p : points) cairo_line_to(cr, p.x, p.y);
    cairo_close_path(cr);
}

std::vector<Point> SamplePath(cairo_t* cr, double step) {
    std::vector<Point> out;
    cairo_path_t* path = cairo_copy_path_flat(cr);
    Point start{0, 0}, cur{0, 0};
    double carry = 0;
    auto walk = [&](Point to) {
        double dx = to.x - cur.x, dy = to.y - cur.y;
        double len = std::hypot(dx, dy);
        double t = carry;
        // The step must be positive for this loop to end. A zero-length segment never enters it,
        // which avoids dividing by zero.
        while (t < len) {
            out.push_back({cur.x + dx * t / len, cur.y + dy * t / len});
            t += step;
        }
        // Carries the leftover distance round the corner. With step 10 and a length of 25, samples
        // fall at 0, 10 and 20, and the next segment starts sampling at 5.
        carry = t - len;
        cur = to;
    };
    // A header's length counts itself and its points, so this lands on the next header. Flattening
    // has already turned curves into lines.
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t* d = &path->data[i];
        switch (d->header.type) {
            case CAIRO_PATH_MOVE_TO:
                start = cur = {d[1].point.x, d[1].point.y};
                carry = 0;
                break;
            case CAIRO_PATH_LINE_TO:
                walk({d[1].point.x, d[1].point.y});
                break;
            case CAIRO_PATH_CLOSE_PATH:
                walk(start);
                break;
            default:
                break;
        }
    }
    cairo_path_destroy(path);
    return out;
}

std::uint64_t Rng::Next() {
    // splitmix64: tiny, fast and the same everywhere.
    std::uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Rng::Range(double lo, double hi) {
    // Dropping 11 bits leaves 53, which a double holds exactly; dividing by 2^53 gives a fraction
    // below 1.
    return lo + (hi - lo) * (static_cast<double>(Next() >> 11) / 9007199254740992.0);
}

Trim TrimToContent(cairo_surface_t* image, int keepX, int keepY) {
    cairo_surface_flush(image);
    const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const std::uint8_t* data = cairo_image_surface_get_data(image);
    // Starting from the kept pixel also covers a blank image: keeping (10, 10) well inside one
    // returns a 3 x 3 box at (9, 9).
    int x0 = keepX, y0 = keepY, x1 = keepX, y1 = keepY;
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            if ((row[x] >> 24) == 0) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    }
    x0 = std::max(0, x0 - 1);
    y0 = std::max(0, y0 - 1);
    x1 = std::min(w - 1, x1 + 1);
    y1 = std::min(h - 1, y1 + 1);
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

Surface Crop(cairo_surface_t* src, int x, int y, int w, int h) {
    Surface out = NewImage(w, h);
    Context c = NewContext(out);
    cairo_set_source_surface(c.get(), src, -x, -y);
    // Copies alpha as it is instead of blending; areas outside the source come out transparent.
    cairo_set_operator(c.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(c.get());
    return out;
}

}  // namespace artgen
