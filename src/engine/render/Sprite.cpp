// Sprites, and loading one sprite by path.
#include "engine/render/Sprite.h"

#include <filesystem>

#include "engine/Assets.h"
#include "engine/render/SpriteAtlas.h"

namespace engine {

// A `ppu` that is not above 0 becomes 100, so WorldSize never divides by zero.
Sprite::Sprite(std::string name, std::shared_ptr<const Texture> texture, IntRect rect, Vec2 pivot, float ppu,
               SpriteBorder border)
    : _name(std::move(name)),
      _texture(std::move(texture)),
      _rect(rect),
      _pivot(pivot),
      _ppu(ppu > 0 ? ppu : 100),
      _border(border) {}

// The last component of `path` does double duty: it ends the atlas's path and names the sprite
// wanted.
std::shared_ptr<Sprite> Sprite::LoadAsset(Assets& assets, const std::string& path, std::string& error) {
    std::shared_ptr<SpriteAtlas> atlas = assets.Load<SpriteAtlas>(path, error);
    if (!atlas) return nullptr;
    std::string name = std::filesystem::path(path).filename().string();
    if (auto it = atlas->_sprites.find(name); it != atlas->_sprites.end()) return it->second;
    // A lone sprite is returned whatever it is called; with none, or several and no match, the
    // load fails with the count in the message.
    if (atlas->_sprites.size() == 1) return atlas->_sprites.begin()->second;
    error = path + ": holds " + std::to_string(atlas->_sprites.size()) + " sprites and none named \"" + name +
            "\"";
    return nullptr;
}

}  // namespace engine
