// The program's icon: a troop on an island in the sea, made from the game's own sprites.
#include "Artwork.h"

#include <cairo.h>

#include <stdexcept>

namespace artgen {

namespace {

const SpriteImage& Find(const std::vector<SpriteAtlas>& atlases, const std::string& atlas,
                        const std::string& name) {
    for (const SpriteAtlas& a : atlases)
        if (a.Name() == atlas)
            for (const SpriteImage& s : a.Sprites())
                if (s.Name == name) return s;
    throw std::runtime_error("icon: no sprite " + atlas + "/" + name);
}

// Draws `sprite` with its centre at (cx, cy), `scale` times its size.
void Stamp(cairo_t* cr, const SpriteImage& sprite, double cx, double cy, double scale) {
    cairo_surface_t* img = sprite.Image.get();
    double w = cairo_image_surface_get_width(img);
    double h = cairo_image_surface_get_height(img);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, img, -w / 2, -h / 2);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace

void WriteIcon(const std::vector<SpriteAtlas>& atlases, const std::filesystem::path& file) {
    constexpr int k_Size = 256;
    Surface icon = NewImage(k_Size, k_Size);
    {
        Context ctx = NewContext(icon);
        cairo_t* cr = ctx.get();
        // The sea, as the game's background colour, on a rounded tile that reads at 32 pixels.
        RoundedRect(cr, 10, 10, k_Size - 20, k_Size - 20, 48);
        FillInk(cr, Color::Hex(0x55dbff), 8, 0.2, -0.2);
        Stamp(cr, Find(atlases, "Islands", "1x1_00"), 128, 148, 1.35);
        Stamp(cr, Find(atlases, "Troops", "PlayerMelee1_idle_0"), 128, 104, 1.15);
    }
    WriteStraightPng(icon.get(), file);
}

}  // namespace artgen
