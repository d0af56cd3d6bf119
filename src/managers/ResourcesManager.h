// Shows a reward being collected: pooled icons burst out at a world point and fly to a label on screen.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Prefab.h"
#include "engine/Ref.h"
#include "engine/Tasks.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "game/GameContext.h"

namespace engine {
class Camera;
}

namespace skerry {

// Lives in the persistent object. Its object must lie under (or carry) `Canvas`, since the icons are
// cloned as its children and laid out in that canvas's screen frame.
class ResourcesManager : public engine::Component {
public:
    // The first reward manager created; later ones only add their icons to the shared pool.
    static constexpr Published<ResourcesManager, &RunPart::Rewards> s_Instance{};

    // The canvas the icons are drawn on; it is given the main camera at creation and at every scene change.
    engine::Ref<engine::Canvas> Canvas;
    // An interface image; its rectangle's size at scale 1 is the icon's size.
    engine::PrefabRef RewardTemplate;
    std::shared_ptr<const engine::Sprite> CoinSprite;

    static constexpr int kPoolSize = 20;
    static constexpr float k_explosionDuration = 0.3f;
    static constexpr float k_explosionScale = 0.5f;

    // Every manager's icons, in creation order; an icon is free while its object is inactive.
    static constexpr RunValue<&RunPart::RewardIcons> rewardPool{};

    // ShowResources with CoinSprite.
    void ShowCoinResources(int amount, engine::Ref<engine::UiRect> destination, engine::Vec3 from,
                           float scale, const std::string& sfxName, float delay,
                           std::function<void()> onComplete);
    // Returns at once. After `delay` game seconds (at the earliest in the next frame) shows min(amount, 20)
    // icons of `sprite`, one per pause (about one a frame), each at the screen point of world `from` seen
    // through the main camera, at `scale` times its template's size. Each bursts out for 0.3 s, then flies
    // for 0.3 s to where `destination`'s pivot is when the flight starts, and calls `onComplete` on arrival:
    // once per icon shown. When every pooled icon is in flight, that icon is not shown and `onComplete`
    // runs at once instead, so a reward is never lost to a busy pool. An icon is skipped (no call) when
    // there is no main camera or when `destination` is gone; one whose destination disappears before its
    // flight starts is freed without the call. `sfxName` is ignored. Does nothing while this manager's
    // object is inactive.
    void ShowResources(std::shared_ptr<const engine::Sprite> sprite, int amount,
                       engine::Ref<engine::UiRect> destination, engine::Vec3 from, float scale,
                       const std::string& sfxName, float delay, std::function<void()> onComplete);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnFirstFrame() override { InitializeRewardPool(); }

private:
    static engine::Task SpawnResources(std::shared_ptr<const engine::Sprite> sprite, int amount,
                                       engine::Ref<engine::UiRect> destination, engine::Vec3 from,
                                       float scale, std::string sfxName, float delay,
                                       std::function<void()> onComplete);
    static void AnimateReward(engine::Image& rewardImage, const engine::Camera& camera,
                              engine::Ref<engine::UiRect> destination, float scale,
                              std::function<void()> onComplete);
    void AssignCamera();
    void InitializeRewardPool();

    bool _listening = false;
};

}  // namespace skerry
