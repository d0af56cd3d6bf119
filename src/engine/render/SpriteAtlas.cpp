// Sprite atlas loading and checking.
#include "engine/render/SpriteAtlas.h"

#include <cmath>
#include <span>

#include "engine/Assets.h"
#include "engine/DataReader.h"

namespace engine {

std::shared_ptr<SpriteAtlas> SpriteAtlas::LoadAsset(Assets& assets, const std::string& path,
                                                    std::string& error) {
    nlohmann::json doc = assets.ReadJson(path, error);
    // A discarded document is how nlohmann's parser reports failure without throwing, so it is
    // tested before any field is looked at.
    if (doc.is_discarded()) return nullptr;
    // Empty when `path` has no folder part; the texture's name is then used alone, with no slash
    // put before it.
    std::string folder = std::filesystem::path(path).parent_path().generic_string();
    std::string file = (assets.Root() / (path + ".json")).string();
    return FromJson(assets, doc, file, folder, error);
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::FromJson(Assets& assets, const nlohmann::json& json,
                                                   const std::string& file, const std::string& folder,
                                                   std::string& error) {
    // The lambda captures by reference, which holds because the texture is asked for only while
    // this call runs.
    return FromJson(
        json, file,
        [&](const std::string& name, std::string& why) -> std::shared_ptr<const Texture> {
            return Texture::LoadAsset(assets, folder.empty() ? name : folder + "/" + name, why);
        },
        error);
}

// Does the work for both other loaders. Checks run in order and the first failure ends the load
// with null; the atlas is a local until the last sprite has passed, so a caller never gets a
// half-filled one. What Fail returns converts both to a null pointer and to false, which lets the
// functions and the `pixels` helper return it directly.
std::shared_ptr<SpriteAtlas> SpriteAtlas::FromJson(const nlohmann::json& json, const std::string& file,
                                                   const TextureSource& loadTexture, std::string& error) {
    DataReader reader(file, error);
    const DataField doc = reader.Root(json);
    if (!doc.IsObject()) return doc.Fail("must be a JSON object");
    std::string texturePath;
    if (!doc["texture"].ReadName(texturePath, "must name the atlas's PNG file")) return nullptr;
    if (!doc["sprites"].IsObject()) return doc["sprites"].Fail("must be an object of sprites");

    // Kept apart from `error` so that the reason can be reported through Fail against the
    // "texture" field.
    std::string textureError;
    std::shared_ptr<const Texture> texture = loadTexture(texturePath, textureError);
    if (!texture) return doc["texture"].Fail(textureError);

    // Whole pixels; 4.0 is taken as 4, as image tools write it.
    auto pixels = [](const DataField& f, int(&out)[4], const std::string& why) -> bool {
        double v[4];
        if (!f.ReadList(std::span<double>(v), why)) return false;
        for (size_t i = 0; i < 4; ++i) {
            // Refuses fractions such as 4.5. The 1e7 limit keeps the cast to int defined and lets
            // sums of two values, as in the bounds checks below, stay far from overflow.
            if (v[i] != std::floor(v[i]) || std::fabs(v[i]) > 1e7) return f.Fail(why);
            out[i] = static_cast<int>(v[i]);
        }
        return true;
    };
    auto atlas = std::make_shared<SpriteAtlas>();
    atlas->_texture = texture;
    for (const DataField& entry : doc["sprites"].Members()) {
        if (!entry.IsObject()) return entry.Fail("must be an object with \"rect\"");
        int r[4];
        if (!pixels(entry["rect"], r, "must be [x, y, w, h] in whole pixels")) return nullptr;
        if (r[2] < 1 || r[3] < 1) return entry["rect"].Fail("width and height must be at least 1");
        // The far edges may touch the texture's edge: in a texture 64 wide, x 60 with w 4 passes
        // and w 5 fails.
        if (r[0] < 0 || r[1] < 0 || r[0] + r[2] > texture->Width() || r[1] + r[3] > texture->Height())
            return entry["rect"].Fail("lies outside the " + std::to_string(texture->Width()) + " x " +
                                      std::to_string(texture->Height()) + " texture");
        float pivot[2] = {0.5f, 0.5f};
        // The message spells out k_MaxPivot as 10, so the two must change together; the same goes
        // for the `ppu` limits and their text below.
        if (entry["pivot"].Exists() && !entry["pivot"].ReadList(std::span<float>(pivot), -k_MaxPivot,
                                                                k_MaxPivot, "must be [px, py], two numbers",
                                                                "must be [px, py], each from -10 to 10"))
            return nullptr;
        float ppu = 100;
        const std::string ppuWhy = "must be a number of pixels per unit from 0.01 to 10000";
        if (!entry["ppu"].ReadOptional(ppu, k_MinPpu, k_MaxPpu, ppuWhy)) return nullptr;
        SpriteBorder border;
        if (entry["border"].Exists()) {
            int b[4];
            const std::string why = "must be [left, bottom, right, top], whole pixels >= 0";
            if (!pixels(entry["border"], b, why)) return nullptr;
            if (b[0] < 0 || b[1] < 0 || b[2] < 0 || b[3] < 0) return entry["border"].Fail(why);
            // Opposite edges are added: on a sprite 10 wide, left 6 with right 4 passes and leaves
            // no middle, while left 6 with right 5 fails.
            if (b[0] + b[2] > r[2] || b[1] + b[3] > r[3])
                return entry["border"].Fail("is wider or taller than the sprite");
            border = {b[0], b[1], b[2], b[3]};
        }
        // Each sprite holds a share of the texture, so one kept after its atlas is gone can still
        // be drawn.
        atlas->_sprites[entry.Key()] = std::make_shared<Sprite>(
            entry.Key(), texture, IntRect{r[0], r[1], r[2], r[3]}, Vec2{pivot[0], pivot[1]}, ppu, border);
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
