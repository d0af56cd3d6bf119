// Sprite-sheet animation.
#include "util/AnimateFromSpriteSheet.h"

#include "engine/Engine.h"

namespace skerry {

// Init picks a random starting frame and shows it; OnFrame then loops through the list, and stays
// idle until Init has found more than one frame.
void AnimateFromSpriteSheet::Init(bool isPlayer) {
    if (AnimationFrames.empty()) return;
    int count = static_cast<int>(AnimationFrames.size());
    _currentFrame = GetEngine().Rng().Range(0, count);
    _frameTimer = 0;
    _frameDuration = 0.1f;
    Show();
    if (engine::SpriteRenderer* skin = Skin.Get()) skin->FlipX = !isPlayer;
    _isReady = count > 1;
}

void AnimateFromSpriteSheet::Show() {
    if (engine::SpriteRenderer* skin = Skin.Get())
        skin->SetSprite(AnimationFrames[static_cast<size_t>(_currentFrame)]);
}

void AnimateFromSpriteSheet::OnFrame() {
    if (!_isReady) return;
    _frameTimer += GetEngine().GetTime().DeltaTime();
    if (_frameTimer >= _frameDuration) {
        // Keeps the remainder so the average rate holds: a timer at 0.13 goes on from 0.03.
        _frameTimer -= _frameDuration;
        _currentFrame = (_currentFrame + 1) % static_cast<int>(AnimationFrames.size());
        Show();
    }
}

}  // namespace skerry
