// The persistent object's template.
#include "managers/PersistentObject.h"

#include <memory>
#include <string>

#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/ParticleEffect.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "managers/FXManager.h"
#include "managers/ResourcesManager.h"
#include "managers/SoundManager.h"
#include "tools/KeepAlive.h"
#include "util/Atlas.h"

namespace skerry {

namespace {
// At most this many effects sound at once; more in one moment are dropped.
constexpr int k_SfxSources = 8;

// `assets` are those of the engine the template is made for, which outlives every clone of it.
engine::PrefabRef EffectTemplate(engine::Assets& assets, const std::string& name) {
    auto p = std::make_shared<engine::Prefab>();
    p->Name = name;
    p->Build = [&assets, name](engine::SceneObject& o) {
        auto& fx = o.AddComponent<engine::ParticleEffect>();
        // A missing or broken effect file is reported by the loader; the effect then shows nothing and
        // ends at once, so its pool still works.
        fx.Data = assets.Load<engine::ParticleEffectData>("Effects/" + name);
    };
    return p;
}

// Reward icons fly over every other interface.
constexpr int k_RewardCanvasOrder = 100;
// Pixels of a reward icon at scale 1; the coin reward shows it at half that.
constexpr float k_RewardIconSize = 100;

engine::PrefabRef RewardIconTemplate() {
    auto p = std::make_shared<engine::Prefab>();
    p->Name = "RewardIcon";
    p->Build = [](engine::SceneObject& o) {
        auto& rect = o.AddComponent<engine::UiRect>();
        rect.SizeDelta = {k_RewardIconSize, k_RewardIconSize};
        // A flying coin must not swallow a press meant for the piece or button beneath it.
        o.AddComponent<engine::Image>().RaycastTarget = false;
    };
    return p;
}
}  // namespace

engine::PrefabRef MakePersistentObjectTemplate(engine::Engine& engine) {
    auto p = std::make_shared<engine::Prefab>();
    p->Name = "DontDestroy";
    p->Build = [&assets = engine.GetAssets()](engine::SceneObject& root) {
        root.AddComponent<KeepAlive>();

        engine::SceneObject& sound = root.CreateChild("SoundManager");
        auto& music = sound.CreateChild("Music").AddComponent<engine::AudioSource>();
        music.SetLoop(true);
        auto& sm = sound.AddComponent<SoundManager>();
        sm.MusicSource = &music;
        for (int i = 0; i < k_SfxSources; ++i)
            sm.SfxSources.emplace_back(
                &sound.CreateChild("Sfx" + std::to_string(i)).AddComponent<engine::AudioSource>());

        engine::SceneObject& fxRoot = root.CreateChild("FXManager");
        auto& canvas = fxRoot.CreateChild("Canvas").AddComponent<engine::Canvas>();
        canvas.RenderMode = engine::Canvas::Mode::ScreenCamera;
        auto& fx = fxRoot.AddComponent<FXManager>();
        fx.canvas = &canvas;
        fx._deathPS = EffectTemplate(assets, "Death");
        fx._fireExplosionPS = EffectTemplate(assets, "FireExplosion");
        fx._upgradePS = EffectTemplate(assets, "Upgrade");
        fx._fusionPS = EffectTemplate(assets, "Fusion");
        fx._novaPS = EffectTemplate(assets, "Nova");

        engine::SceneObject& rewards = root.CreateChild("ResourcesManager");
        auto& rewardCanvas = rewards.AddComponent<engine::Canvas>();
        rewardCanvas.RenderMode = engine::Canvas::Mode::ScreenCamera;
        rewardCanvas.SortOrder = k_RewardCanvasOrder;
        auto& rm = rewards.AddComponent<ResourcesManager>();
        rm.Canvas = &rewardCanvas;
        rm.RewardTemplate = RewardIconTemplate();
        rm.CoinSprite = Atlas::GetSprite("UI", "coin_icon");
    };
    return p;
}

}  // namespace skerry
