// Flips a sprite renderer through a list of frames at 10 frames a second once started.
#pragma once

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace skerry {

class AnimateFromSpriteSheet : public engine::Component {
public:
    engine::Ref<engine::SpriteRenderer> Skin;
    std::vector<std::shared_ptr<const engine::Sprite>> AnimationFrames;

    // Starts (or restarts) at a random frame; mirrored for the enemy side. No frames: stays idle.
    void Init(bool isPlayer);

    int _currentFrame = 0;
    float _frameTimer = 0;
    float _frameDuration = 0;
    bool _isReady = false;

protected:
    void OnFrame() override;

private:
    void Show();
};

}  // namespace skerry
