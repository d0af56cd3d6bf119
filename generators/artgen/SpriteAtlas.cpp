// Packs a sprite set into one texture and writes the texture and its JSON index.
#include "SpriteAtlas.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numeric>
#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace artgen {

void SpriteAtlas::Add(const std::string& name, Surface image, double pivotX, double pivotY, int ppu) {
    for (const SpriteImage& s : _sprites)
        if (s.Name == name) throw std::runtime_error("duplicate sprite " + name + " in " + _name);
    cairo_surface_flush(image.get());
    _sprites.push_back({name, std::move(image), pivotX, pivotY, ppu});
}

namespace {

// Lays the boxes out in rows of the given width; returns the used height, or -1 if a box is
// wider than the texture.
int ShelfLayout(const std::vector<PackedRect>& sizes, const std::vector<size_t>& order, int padding,
                int width, std::vector<PackedRect>& out) {
    const int half = padding / 2;
    int x = 0, y = 0, shelf = 0;
    for (size_t i : order) {
        const int w = sizes[i].W + 2 * half;
        const int h = sizes[i].H + 2 * half;
        if (w > width) return -1;
        if (x + w > width) {
            y += shelf;
            x = 0;
            shelf = 0;
        }
        out[i] = {x + half, y + half, sizes[i].W, sizes[i].H};
        x += w;
        shelf = std::max(shelf, h);
    }
    return y + shelf;
}

int NextPow2(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

}  // namespace

std::vector<PackedRect> PackShelves(const std::vector<PackedRect>& sizes, int padding, int& textureWidth,
                                    int& textureHeight) {
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (sizes[a].H != sizes[b].H) return sizes[a].H > sizes[b].H;
        return sizes[a].W > sizes[b].W;
    });

    std::vector<PackedRect> best;
    long long bestArea = -1;
    int bestW = 0, bestH = 0;
    for (int width = 32; width <= 8192; width <<= 1) {
        std::vector<PackedRect> rects(sizes.size());
        int used = ShelfLayout(sizes, order, padding, width, rects);
        if (used < 0) continue;
        int height = NextPow2(std::max(used, 1));
        long long area = static_cast<long long>(width) * height;
        bool better = bestArea < 0 || area < bestArea ||
                      (area == bestArea && std::max(width, height) < std::max(bestW, bestH));
        if (better) {
            best = std::move(rects);
            bestArea = area;
            bestW = width;
            bestH = height;
        }
    }
    if (bestArea < 0) throw std::runtime_error("sprites do not fit an 8192 texture");
    textureWidth = bestW;
    textureHeight = bestH;
    return best;
}

void WriteStraightPng(cairo_surface_t* surface, const std::filesystem::path& path) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const std::uint8_t* src = cairo_image_surface_get_data(surface);

    std::vector<std::uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* row =
            reinterpret_cast<const std::uint32_t*>(src + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = row[x];
            const unsigned a = p >> 24;
            unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            if (a != 0 && a != 255) {
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            std::uint8_t* d = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            d[0] = static_cast<std::uint8_t>(r);
            d[1] = static_cast<std::uint8_t>(g);
            d[2] = static_cast<std::uint8_t>(b);
            d[3] = static_cast<std::uint8_t>(a);
        }
    }

    // Bilinear filtering of straight alpha mixes in the colour of invisible neighbours; give
    // those the average colour of their visible neighbours (two rings are enough for filtering).
    std::vector<std::uint8_t> known(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < known.size(); ++i) known[i] = rgba[i * 4 + 3] != 0;
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::uint8_t> next = rgba;
        std::vector<std::uint8_t> nextKnown = known;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const size_t i = static_cast<size_t>(y) * w + x;
                if (known[i]) continue;
                unsigned sr = 0, sg = 0, sb = 0, n = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        const size_t j = static_cast<size_t>(ny) * w + nx;
                        if (!known[j]) continue;
                        sr += rgba[j * 4];
                        sg += rgba[j * 4 + 1];
                        sb += rgba[j * 4 + 2];
                        ++n;
                    }
                }
                if (n == 0) continue;
                next[i * 4] = static_cast<std::uint8_t>((sr + n / 2) / n);
                next[i * 4 + 1] = static_cast<std::uint8_t>((sg + n / 2) / n);
                next[i * 4 + 2] = static_cast<std::uint8_t>((sb + n / 2) / n);
                nextKnown[i] = 1;
            }
        }
        rgba.swap(next);
        known.swap(nextKnown);
    }

    stbi_write_png_compression_level = 9;
    if (!stbi_write_png(path.string().c_str(), w, h, 4, rgba.data(), w * 4))
        throw std::runtime_error("cannot write " + path.string());
}

void SpriteAtlas::Write(const std::filesystem::path& dir) const {
    constexpr int k_Padding = 2;
    std::vector<PackedRect> sizes;
    sizes.reserve(_sprites.size());
    for (const SpriteImage& s : _sprites)
        sizes.push_back({0, 0, cairo_image_surface_get_width(s.Image.get()),
                         cairo_image_surface_get_height(s.Image.get())});
    int texW = 0, texH = 0;
    std::vector<PackedRect> rects = PackShelves(sizes, k_Padding, texW, texH);

    Surface texture = NewImage(texW, texH);
    cairo_surface_flush(texture.get());
    std::uint8_t* dst = cairo_image_surface_get_data(texture.get());
    const int dstStride = cairo_image_surface_get_stride(texture.get());
    auto px = [&](int x, int y) -> std::uint32_t& {
        return reinterpret_cast<std::uint32_t*>(dst + static_cast<size_t>(y) * dstStride)[x];
    };
    for (size_t i = 0; i < _sprites.size(); ++i) {
        cairo_surface_t* img = _sprites[i].Image.get();
        const std::uint8_t* src = cairo_image_surface_get_data(img);
        const int srcStride = cairo_image_surface_get_stride(img);
        const PackedRect& r = rects[i];
        for (int y = 0; y < r.H; ++y)
            std::memcpy(&px(r.X, r.Y + y), src + static_cast<size_t>(y) * srcStride,
                        static_cast<size_t>(r.W) * 4);
        // Extrude the edge pixels one ring into the padding so tiles that meet edge to edge
        // (island cells) show no seam when the texture is filtered.
        for (int y = 0; y < r.H; ++y) {
            px(r.X - 1, r.Y + y) = px(r.X, r.Y + y);
            px(r.X + r.W, r.Y + y) = px(r.X + r.W - 1, r.Y + y);
        }
        for (int x = -1; x <= r.W; ++x) {
            px(r.X + x, r.Y - 1) = px(r.X + x, r.Y);
            px(r.X + x, r.Y + r.H) = px(r.X + x, r.Y + r.H - 1);
        }
    }
    cairo_surface_mark_dirty(texture.get());

    std::filesystem::create_directories(dir);
    WriteStraightPng(texture.get(), dir / (_name + ".png"));

    // Index format read by the engine:
    //   rect  = [x, y, w, h] in pixels of the PNG, origin at its top-left corner;
    //   pivot = [px, py] normalised from the sprite's bottom-left corner, so (0.5, 0.5) is the
    //           centre and (0.5, 0) the middle of the bottom edge; the engine places the pivot at
    //           the object's position;
    //   ppu   = pixels of this sprite per world unit (one map tile is one unit).
    // The painters choose the pivots: island cells at their centre (the tile's position; the
    // sprite is one tile wide and reaches a tenth of a tile above and below it); troops, props,
    // markers and the ship where they stand; the hand at its fingertip; everything else at its
    // centre.
    std::ofstream out(dir / (_name + ".json"), std::ios::binary);
    if (!out) throw std::runtime_error("cannot write index of " + _name);
    out << "{\n  \"texture\": " << nlohmann::json(_name + ".png").dump() << ",\n  \"sprites\": {";
    for (size_t i = 0; i < _sprites.size(); ++i) {
        const SpriteImage& s = _sprites[i];
        nlohmann::ordered_json v;
        v["rect"] = {rects[i].X, rects[i].Y, rects[i].W, rects[i].H};
        auto round4 = [](double d) { return std::round(d * 10000.0) / 10000.0; };
        v["pivot"] = {round4(s.PivotX), round4(s.PivotY)};
        v["ppu"] = s.Ppu;
        out << (i == 0 ? "\n    " : ",\n    ") << nlohmann::json(s.Name).dump() << ": " << v.dump();
    }
    out << "\n  }\n}\n";
    if (!out) throw std::runtime_error("cannot write index of " + _name);
}

}  // namespace artgen
