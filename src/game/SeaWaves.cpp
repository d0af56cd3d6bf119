// Sea wave crests.
#include "game/SeaWaves.h"

#include <string>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/render/RenderTweens.h"
#include "engine/render/SpriteRenderer.h"
#include "util/Atlas.h"

namespace skerry {

// Each crest takes its random numbers in a fixed order from the run's shared generator, so adding
// or dropping a draw, or changing Count, shifts what every later user of that generator gets.
void SeaWaves::OnFirstFrame() {
    engine::Engine& e = GetEngine();
    engine::Random& rng = e.Rng();
    for (int i = 0; i < Count; ++i) {
        engine::SceneObject& crest = Object().CreateChild("Wave" + std::to_string(i));
        // Anywhere the camera shows, a little beyond the map on each side.
        engine::Vec3 at{rng.Range(-3.6f, 3.6f), 0, rng.Range(-6.6f, 6.4f)};
        crest.SetLocalPosition(at);
        float scale = rng.Range(0.9f, 1.4f);
        crest.SetLocalScale({scale, scale, scale});
        auto& r = crest.AddComponent<engine::SpriteRenderer>();
        r.SetSprite(Atlas::GetSprite("Game", "wave_0" + std::to_string(rng.Range(0, 3))));
        r.SortOrder = 1;
        // Starts fully transparent, so the crest stays unseen through its delay of up to 2 s
        // before the first fade-in.
        r.Color = {1, 1, 1, 0};
        float period = rng.Range(1.6f, 2.6f);
        engine::TweenColor(e.Tweens(), r, {1, 1, 1, 0.85f}, period)
            .SetEase(engine::Ease::InOutSine)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetDelay(rng.Range(0.0f, 2.0f));
        // One sideways leg lasts as long as a fade in and out together: with period 2, 4 s against
        // 2 + 2.
        e.Tweens()
            .MoveAxis(crest, 0, at.x + rng.Range(-0.25f, 0.25f), period * 2, true)
            .SetEase(engine::Ease::InOutSine)
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
}

}  // namespace skerry
