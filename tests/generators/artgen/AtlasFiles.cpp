// Reads generated atlases for the art tests.
#include "AtlasFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace artgen_test {

const std::vector<std::string>& AtlasNames() {
    static const std::vector<std::string> names = {
        "Islands", "Props", "Game", "Troops", "UI", "Boot", "nullSpriteRelease"};
    return names;
}

std::filesystem::path AtlasDir() {
    return SKERRY_ATLAS_DIR;
}

// Failures here are non-fatal, so the caller gets back whatever was filled so far: an unreadable
// index leaves Sprites empty, and an unreadable PNG leaves Rgba empty and the size 0 while Sprites
// stays filled. Check for that before asking for pixels.
LoadedAtlas LoadAtlas(const std::filesystem::path& dir, const std::string& name) {
    LoadedAtlas a;
    std::ifstream in(dir / (name + ".json"));
    EXPECT_TRUE(in.good()) << "no index for " << name;
    if (!in) return a;
    nlohmann::json j;
    try {
        in >> j;
    } catch (const std::exception& e) {
        ADD_FAILURE() << name << ".json does not parse: " << e.what();
        return a;
    }
    a.Texture = j.at("texture").get<std::string>();
    // at() throws on a missing key, and this loop runs outside the try above, so an incomplete
    // entry ends the test with an exception.
    for (const auto& [key, v] : j.at("sprites").items()) {
        SpriteEntry s;
        s.X = v.at("rect").at(0);
        s.Y = v.at("rect").at(1);
        s.W = v.at("rect").at(2);
        s.H = v.at("rect").at(3);
        s.PivotX = v.at("pivot").at(0);
        s.PivotY = v.at("pivot").at(1);
        s.Ppu = v.at("ppu");
        a.Sprites[key] = s;
    }
    const std::string png = (dir / a.Texture).string();
    int w = 0, h = 0, comp = 0;
    // The final 4 makes stb expand the pixels to RGBA, while comp still reports what the file
    // stores: an RGB file gives FileChannels 3 but four bytes per pixel in Rgba.
    stbi_uc* data = stbi_load(png.c_str(), &w, &h, &comp, 4);
    EXPECT_NE(data, nullptr) << "cannot read " << png;
    if (!data) return a;
    a.Width = w;
    a.Height = h;
    a.FileChannels = comp;
    a.Rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return a;
}

}  // namespace artgen_test
