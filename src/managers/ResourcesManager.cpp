// The reward fly-out: the icon pool, the spawn task and each icon's burst and flight.
#include "managers/ResourcesManager.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiTweens.h"

namespace skerry {

namespace {

// How far an icon bursts out, in world units, and the share of the icon's scale it keeps on arrival.
constexpr float k_BurstDistance = 0.6f;
constexpr float k_ArrivalScale = 0.3f;
constexpr float k_FlightDuration = 0.3f;
constexpr float k_FadeDelay = 0.15f;
constexpr float k_FadeDuration = 0.15f;

// The local position under `icon`'s parent that shows at `screen`; z is kept.
engine::Vec3 LocalAt(const engine::SceneObject& icon, engine::Vec2 screen) {
    engine::Vec3 p = icon.LocalPosition();
    engine::Affine2 toLocal;
    if (!icon.Parent() || !engine::FrameOf(*icon.Parent()).ToScreen.Inverse(toLocal)) return p;
    engine::Vec2 local = toLocal.Apply(screen);
    return {local.x, local.y, p.z};
}

}  // namespace

void ResourcesManager::OnCreate() {
    if (s_Instance) return;
    s_Instance = this;
    AssignCamera();
}

void ResourcesManager::OnEnable() {
    if (_listening) return;
    _listening = true;
    // The engine drops the listener with this component; while switched off it ignores scene changes.
    GetEngine().OnSceneChanged(this, [this](const std::string&) {
        if (IsActiveAndEnabled()) AssignCamera();
    });
}

void ResourcesManager::AssignCamera() {
    if (engine::Canvas* c = Canvas.Get()) c->RenderCamera = GetEngine().MainCamera();
}

void ResourcesManager::InitializeRewardPool() {
    // Icons destroyed with a manager of an earlier game scene can never be free again.
    std::erase_if(rewardPool.Get(), [](const engine::Ref<engine::Image>& r) { return !r; });
    if (!RewardTemplate) return;
    engine::Engine& e = GetEngine();
    for (int i = 0; i < kPoolSize; ++i) {
        engine::SceneObject& icon = e.Instantiate(*RewardTemplate, Object());
        icon.SetName("poolable" + std::to_string(i));
        icon.SetActive(false);
        if (engine::Image* image = icon.GetComponent<engine::Image>()) rewardPool.Get().emplace_back(image);
    }
}

void ResourcesManager::ShowCoinResources(int amount, engine::Ref<engine::UiRect> destination,
                                         engine::Vec3 from, float scale, const std::string& sfxName,
                                         float delay, std::function<void()> onComplete) {
    ShowResources(CoinSprite, amount, destination, from, scale, sfxName, delay, std::move(onComplete));
}

void ResourcesManager::ShowResources(std::shared_ptr<const engine::Sprite> sprite, int amount,
                                     engine::Ref<engine::UiRect> destination, engine::Vec3 from, float scale,
                                     const std::string& sfxName, float delay,
                                     std::function<void()> onComplete) {
    GetEngine().StartTask(Object(), SpawnResources(std::move(sprite), amount, destination, from, scale,
                                                   sfxName, delay, std::move(onComplete)));
}

engine::Task ResourcesManager::SpawnResources(std::shared_ptr<const engine::Sprite> sprite, int amount,
                                              engine::Ref<engine::UiRect> destination, engine::Vec3 from,
                                              float scale, std::string /*sfxName*/, float delay,
                                              std::function<void()> onComplete) {
    co_await engine::WaitSeconds{delay};
    int n = std::min(amount, kPoolSize);
    // A full pool's worth comes almost at once; fewer come one a frame.
    float pause = (1.01f - static_cast<float>(n / kPoolSize)) * 0.03f;
    for (int i = 0; i < n; ++i) {
        engine::Image* idle = nullptr;
        for (const auto& ref : rewardPool.Get())
            if (engine::Image* image = ref.Get(); image && !image->Object().ActiveSelf()) {
                idle = image;
                break;
            }
        engine::Camera* camera = idle ? idle->GetEngine().MainCamera() : nullptr;
        if (!idle && destination) {
            // Every icon is in flight: what was earned is paid now, unseen, rather than lost.
            if (onComplete) onComplete();
        } else if (idle && camera && destination) {
            engine::SceneObject& icon = idle->Object();
            icon.SetActive(true);
            icon.SetLocalPosition(LocalAt(icon, camera->WorldToScreen(from)));
            idle->SetSprite(sprite);
            AnimateReward(*idle, *camera, destination, scale, onComplete);
        }
        co_await engine::WaitSeconds{pause};
    }
}

void ResourcesManager::AnimateReward(engine::Image& rewardImage, const engine::Camera& camera,
                                     engine::Ref<engine::UiRect> destination, float scale,
                                     std::function<void()> onComplete) {
    engine::Engine& e = *rewardImage.Object().GetEngine();
    engine::TweenService& tweens = e.Tweens();
    engine::SceneObject& icon = rewardImage.Object();

    engine::Random& rng = e.Rng();
    engine::Vec3 direction{rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f)};
    float length = direction.Magnitude();
    direction = length > 1e-5f ? direction / length : engine::Vec3{};
    // The burst is a world offset, seen on screen through the camera (its height component is unseen).
    engine::Vec2 burst = camera.WorldToScreen(direction * k_BurstDistance) - camera.WorldToScreen({});
    engine::Vec3 start = icon.LocalPosition();
    engine::Vec2 startScreen = engine::FrameOf(*icon.Parent()).ToScreen.Apply({start.x, start.y});

    icon.SetLocalScale({scale, scale, scale});
    rewardImage.Color = engine::Rgba::White();

    // One timeline per icon, so the flight starts exactly when the burst ends.
    engine::Sequence& flight = tweens.NewSequence();
    flight.SetOwner(&icon);
    engine::Ref<engine::Tween> flightRef(&flight);
    flight.Insert(0, tweens.LocalMove(icon, LocalAt(icon, startScreen + burst), k_explosionDuration)
                         .SetEase(engine::Ease::OutQuad));
    float punch = scale * k_explosionScale;
    flight.Insert(0, tweens.PunchScale(icon, {punch, punch, punch}, k_explosionDuration, 1, 0)
                         .SetEase(engine::Ease::OutQuad));

    // Every tween here is bound to the icon, so none of these callbacks runs once it is gone.
    engine::SceneObject* o = &icon;
    struct Path {
        engine::Vec3 from, to;
        bool lost = false;
    };
    auto path = std::make_shared<Path>();
    flight.Insert(k_explosionDuration,
                  tweens
                      .Curve(
                          o,
                          [o, path, destination, flightRef] {
                              engine::UiRect* target = destination.Get();
                              if (!target) {
                                  // The counter went with its scene: nowhere to land, so nothing is paid.
                                  path->lost = true;
                                  if (engine::Tween* t = flightRef.Get()) t->Kill();
                                  o->SetActive(false);
                                  return;
                              }
                              path->from = o->LocalPosition();
                              path->to = LocalAt(*o, target->LocalToScreen().Apply({0, 0}));
                          },
                          [o, path](float k) {
                              if (!path->lost)
                                  o->SetLocalPosition(engine::Vec3::Lerp(path->from, path->to, k));
                          },
                          k_FlightDuration)
                      .SetEase(engine::Ease::OutQuad));
    float small = scale * k_ArrivalScale;
    flight.Insert(k_explosionDuration + k_FadeDelay,
                  tweens.Scale(icon, {small, small, small}, k_FadeDuration).SetEase(engine::Ease::OutQuad));
    flight.Insert(k_explosionDuration + k_FadeDelay,
                  engine::TweenAlpha(tweens, rewardImage, 0, k_FadeDuration).SetEase(engine::Ease::OutQuad));
    flight.OnComplete([o, onComplete] {
        if (onComplete) onComplete();
        o->SetActive(false);
    });
}

}  // namespace skerry
