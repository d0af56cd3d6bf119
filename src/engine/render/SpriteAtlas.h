// A sprite atlas: one texture and its named sprites, loaded from NAME.json and the PNG it names.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/render/Sprite.h"

namespace engine {

class Assets;

// File format (NAME.json):
//   {"texture": "NAME.png",
//    "sprites": {"name": {"rect": [x, y, w, h], "pivot": [px, py], "ppu": 100, "border": [l, b, r, t]}}}
// `texture` is relative to the JSON file's folder; `rect` is in texture pixels from the top-left;
// `pivot` (default [0.5, 0.5]) is normalised from the sprite's bottom-left; `ppu` (default 100) is
// pixels per world unit; `border` (optional) gives nine-slice edges in pixels.
class SpriteAtlas {
public:
    // Asset loader for "Atlas/NAME". Any fault names the file, the field and the reason.
    static std::shared_ptr<SpriteAtlas> LoadAsset(Assets& assets, const std::string& path,
                                                  std::string& error);
    // Builds an atlas from JSON text already read; `file` and `folder` are for messages and for
    // finding the texture through `assets`.
    static std::shared_ptr<SpriteAtlas> FromJson(Assets& assets, const nlohmann::json& doc,
                                                 const std::string& file, const std::string& folder,
                                                 std::string& error);
    // The texture named by an index's "texture" (as written there), or null with `error` set.
    using TextureSource =
        std::function<std::shared_ptr<const Texture>(const std::string& name, std::string& error)>;
    // The same with the texture found by `texture` rather than read from the assets.
    static std::shared_ptr<SpriteAtlas> FromJson(const nlohmann::json& doc, const std::string& file,
                                                 const TextureSource& texture, std::string& error);

    // Numbers an index may give beside its pixels (which must lie inside the texture): a pivot a few
    // sprites beyond its own rectangle at most, and from a hundredth of a pixel to ten thousand
    // pixels per world unit.
    static constexpr float k_MaxPivot = 10;  // either way, in sprite sizes
    static constexpr float k_MinPpu = 0.01f;
    static constexpr float k_MaxPpu = 10000;

    // The sprite of that name, or null.
    std::shared_ptr<const Sprite> Find(const std::string& name) const;
    int Count() const { return static_cast<int>(_sprites.size()); }
    // Every sprite name, in name order.
    std::vector<std::string> Names() const;
    const std::shared_ptr<const Texture>& GetTexture() const { return _texture; }

private:
    friend class Sprite;
    std::shared_ptr<const Texture> _texture;
    std::map<std::string, std::shared_ptr<Sprite>> _sprites;
};

}  // namespace engine
