// An interface picture: a sprite (or a plain colour) filling its rectangle.
#pragma once

#include <memory>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
public:
    // Simple stretches the sprite over the rectangle; Sliced keeps the sprite's border edges at their
    // pixel size and stretches the middle (simple when the sprite has no border); Filled shows the left
    // FillAmount of it, for bars.
    enum class Kind { Simple, Sliced, Filled };
    Kind Type = Kind::Simple;
    // 0..1, for Kind::Filled.
    float FillAmount = 1;

    const std::shared_ptr<const Sprite>& GetSprite() const { return _sprite; }
    // Null draws the rectangle in plain Color.
    void SetSprite(std::shared_ptr<const Sprite> sprite) { _sprite = std::move(sprite); }

    void Emit(const UiFrame& frame, float alpha, std::vector<DrawCommand>& out) const override;

private:
    std::shared_ptr<const Sprite> _sprite;
};

}  // namespace engine
