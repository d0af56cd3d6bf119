// The fight banner's start pose, its animation and its construction.
#include "ui/FightWidget.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/render/ShaderParams.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiTweens.h"
#include "managers/GameManager.h"
#include "managers/SoundManager.h"
#include "util/Atlas.h"

namespace skerry {

namespace {

constexpr float k_StartDelay = 0.5f;
constexpr float k_StartTilt = 7;
constexpr float k_EndTilt = -3;
// The entrance lasts as long as its shake; the hold follows it.
constexpr float k_EnterSeconds = 0.5f;
constexpr float k_LeaveSeconds = 0.3f;

}  // namespace

void FightWidget::Init() {
    if (engine::Image* image = fightImage.Get()) {
        fightImageMaterial = image->GetMaterial()->Clone();
        image->SetMaterial(fightImageMaterial);
    }
    ResetPose();
    _initialized = true;
}

void FightWidget::ResetPose() {
    if (engine::Image* image = fightImage.Get()) {
        image->Color = {1, 1, 1, 0};
        engine::SceneObject& o = image->Object();
        o.SetLocalScale({0, 0, 0});
        if (auto* rect = o.GetComponent<engine::UiRect>()) rect->SetAnchoredPosition({0, 0});
        o.SetLocalRotation(engine::Quat::Euler({0, 0, k_StartTilt}));
    }
    if (fightImageMaterial) fightImageMaterial->SetFloat(engine::k_Brightness, 0);
}

void FightWidget::Animate(float wait, std::function<void()> onComplete) {
    if (!_initialized) Init();
    Object().SetActive(true);
    if (engine::Sequence* old = sequence.Get(); old && old->IsPlaying()) old->Kill(false);
    ResetPose();

    engine::TweenService& tweens = GetEngine().Tweens();
    engine::Sequence& seq = tweens.NewSequence();
    seq.SetOwner(this);
    seq.SetDelay(k_StartDelay);
    sequence = &seq;
    const float leave = k_EnterSeconds + std::max(0.0f, wait);

    seq.InsertCallback(0, [this] {
        // Logged as it comes in, so a play replaced before it showed (two fights starting in one
        // frame) counts once.
        GetEngine().GetReport().LogEvent("banner");
        if (SoundManager* sound = SoundManager::s_Instance.Get()) sound->Play("swoop", 1, 0.8f);
    });
    if (engine::Image* image = fightImage.Get()) {
        engine::SceneObject& o = image->Object();
        seq.Insert(0, engine::TweenColor(tweens, *image, engine::Rgba::White(), 0.3f));
        seq.Insert(0, tweens.Scale(o, 1, 0.4f).SetEase(engine::Ease::OutBack));
        seq.Insert(0, tweens.ShakePosition(o, k_EnterSeconds, {30, 30, 0}, 50, 90, false, true));

        if (std::shared_ptr<engine::Material> material = fightImageMaterial) {
            seq.Insert(leave,
                       tweens.To(
                           this, [material] { return material->GetFloat(engine::k_Brightness); },
                           [material](float v) { material->SetFloat(engine::k_Brightness, v); }, 1.0f, 0.1f));
        }
        seq.Insert(leave, tweens.ScaleAxis(o, 1, 0, 0.2f));
        seq.Insert(leave, tweens.ScaleAxis(o, 0, 5, k_LeaveSeconds));
        seq.Insert(leave, tweens.Rotate(o, {0, 0, k_EndTilt}, 0.2f, true));
        seq.Insert(leave, engine::TweenAlpha(tweens, *image, 0, k_LeaveSeconds));
    }
    engine::Ref<engine::Sequence> self = &seq;
    seq.InsertCallback(leave + k_LeaveSeconds, [this, self, done = std::move(onComplete)] {
        if (done) done();
        // A callback that started a new banner keeps it on screen.
        if (sequence == self) Object().SetActive(false);
    });
}

FightWidget& BuildFightWidget(engine::SceneObject& canvas) {
    engine::SceneObject& root = canvas.CreateChild("FightWidget");
    root.SetActive(false);
    auto& area = root.AddComponent<engine::UiRect>();
    area.AnchorMin = {0, 0};
    area.AnchorMax = {1, 1};
    area.SizeDelta = {0, 0};
    auto& widget = root.AddComponent<FightWidget>();

    engine::SceneObject& picture = root.CreateChild("FightImage");
    auto& rect = picture.AddComponent<engine::UiRect>();
    // The pose puts the picture at its anchor, a little above the middle of the screen.
    rect.SetAnchors({0.5f, 0.44f}, {0.5f, 0.44f});
    rect.SetSize({420, 225});
    rect.SetAnchoredPosition({0, 0});
    auto& image = picture.AddComponent<engine::Image>();
    image.SetSprite(Atlas::GetSprite("UI", "fight_banner"));
    // A banner over the fight must not swallow the player's drags.
    image.RaycastTarget = false;
    auto material = std::make_shared<engine::Material>("FightBanner");
    material->SetFloat(engine::k_Brightness, 0);
    image.SetMaterial(std::move(material));
    widget.fightImage = &image;
    return widget;
}

}  // namespace skerry
