// Sprite atlas loading and checking.
#include "engine/render/SpriteAtlas.h"

#include <cmath>

#include "engine/Assets.h"

namespace engine {

namespace {

bool WholeNumbers(const nlohmann::json& v, size_t count, int* out) {
    if (!v.is_array() || v.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!v[i].is_number()) return false;
        double d = v[i].get<double>();
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 1e7) return false;
        out[i] = static_cast<int>(d);
    }
    return true;
}

}  // namespace

std::shared_ptr<SpriteAtlas> SpriteAtlas::LoadAsset(Assets& assets, const std::string& path,
                                                    std::string& error) {
    nlohmann::json doc = assets.ReadJson(path, error);
    if (doc.is_discarded()) return nullptr;
    std::string folder = std::filesystem::path(path).parent_path().generic_string();
    std::string file = (assets.Root() / (path + ".json")).string();
    return FromJson(assets, doc, file, folder, error);
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::FromJson(Assets& assets, const nlohmann::json& doc,
                                                   const std::string& file, const std::string& folder,
                                                   std::string& error) {
    auto fail = [&](const std::string& field, const std::string& reason) -> std::shared_ptr<SpriteAtlas> {
        error = file + ": " + field + ": " + reason;
        return nullptr;
    };
    if (!doc.is_object()) return fail("(file)", "must be a JSON object");
    if (!doc.contains("texture") || !doc["texture"].is_string() || doc["texture"].get<std::string>().empty())
        return fail("texture", "must name the atlas's PNG file");
    if (!doc.contains("sprites") || !doc["sprites"].is_object())
        return fail("sprites", "must be an object of sprites");

    std::string texturePath = doc["texture"].get<std::string>();
    if (!folder.empty()) texturePath = folder + "/" + texturePath;
    std::string textureError;
    std::shared_ptr<Texture> texture = Texture::LoadAsset(assets, texturePath, textureError);
    if (!texture) return fail("texture", textureError);

    auto atlas = std::make_shared<SpriteAtlas>();
    atlas->_texture = texture;
    for (auto& [name, entry] : doc["sprites"].items()) {
        std::string field = "sprites." + name;
        if (!entry.is_object()) return fail(field, "must be an object with \"rect\"");
        int r[4];
        if (!entry.contains("rect") || !WholeNumbers(entry["rect"], 4, r))
            return fail(field + ".rect", "must be [x, y, w, h] in whole pixels");
        if (r[2] < 1 || r[3] < 1) return fail(field + ".rect", "width and height must be at least 1");
        if (r[0] < 0 || r[1] < 0 || r[0] + r[2] > texture->Width() || r[1] + r[3] > texture->Height())
            return fail(field + ".rect", "lies outside the " + std::to_string(texture->Width()) + " x " +
                                             std::to_string(texture->Height()) + " texture");
        Vec2 pivot{0.5f, 0.5f};
        if (entry.contains("pivot")) {
            const auto& p = entry["pivot"];
            if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number() ||
                !std::isfinite(p[0].get<double>()) || !std::isfinite(p[1].get<double>()))
                return fail(field + ".pivot", "must be [px, py], two numbers");
            pivot = {p[0].get<float>(), p[1].get<float>()};
        }
        float ppu = 100;
        if (entry.contains("ppu")) {
            const auto& p = entry["ppu"];
            if (!p.is_number() || !std::isfinite(p.get<double>()) || p.get<double>() <= 0)
                return fail(field + ".ppu", "must be a number of pixels per unit > 0");
            ppu = p.get<float>();
        }
        SpriteBorder border;
        if (entry.contains("border")) {
            int b[4];
            if (!WholeNumbers(entry["border"], 4, b) || b[0] < 0 || b[1] < 0 || b[2] < 0 || b[3] < 0)
                return fail(field + ".border", "must be [left, bottom, right, top], whole pixels >= 0");
            if (b[0] + b[2] > r[2] || b[1] + b[3] > r[3])
                return fail(field + ".border", "is wider or taller than the sprite");
            border = {b[0], b[1], b[2], b[3]};
        }
        atlas->_sprites[name] =
            std::make_shared<Sprite>(name, texture, IntRect{r[0], r[1], r[2], r[3]}, pivot, ppu, border);
    }
    return atlas;
}

std::shared_ptr<const Sprite> SpriteAtlas::Find(const std::string& name) const {
    auto it = _sprites.find(name);
    return it == _sprites.end() ? nullptr : it->second;
}

std::vector<std::string> SpriteAtlas::Names() const {
    std::vector<std::string> out;
    out.reserve(_sprites.size());
    for (const auto& [name, sprite] : _sprites) out.push_back(name);
    return out;
}

}  // namespace engine
