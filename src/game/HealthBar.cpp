// Showing, filling and placing a hurt troop's health bar.
#include "game/HealthBar.h"

#include <algorithm>
#include <cmath>

#include "engine/SceneObject.h"
#include "game/Agent.h"
#include "game/TroopModel.h"
#include "util/Atlas.h"

namespace skerry {

namespace {
// The fill's left end inside the case, in the bar's units (the case is 100 px wide at 128 px a unit).
constexpr float k_FillLeft = -45.0f / 128;
}  // namespace

bool HealthBar::Wanted(const Agent& troop) {
    return troop.Object().ActiveInHierarchy() && troop.State() != TroopState::Die && !troop.IsDead() &&
           troop.Health < troop.Data.TotalHealth;
}

bool HealthBar::Shown() const {
    const engine::SpriteRenderer* back = Back.Get();
    return back && back->Enabled() && Object().ActiveInHierarchy();
}

void HealthBar::SetShown(bool shown) {
    for (engine::SpriteRenderer* r : {Back.Get(), Fill.Get()})
        if (r && r->Enabled() != shown) r->SetEnabled(shown);
}

void HealthBar::PlaceOverHead(const Agent& troop) {
    const engine::SceneObject* holder = troop._modelParent.Get();
    // Set-up destroys the old model at the end of the frame: the newest is the last child.
    engine::SceneObject* model =
        holder && holder->ChildCount() > 0 ? holder->Child(holder->ChildCount() - 1) : nullptr;
    if (!model || model == _measuredModel.Get()) return;
    _measuredModel = model;
    for (const engine::SpriteRenderer* r : model->GetComponentsInChildren<engine::SpriteRenderer>(true)) {
        if (r->Object().Name() != TroopModel::k_BodyName || !r->GetSprite()) continue;
        const engine::Sprite& sprite = *r->GetSprite();
        const engine::Vec3 top{0, 0, (1 - sprite.Pivot().y) * sprite.WorldSize().y};
        const engine::Vec3 local = troop.Object().InverseTransformPoint(r->Object().TransformPoint(top));
        Object().SetLocalPosition({0, 0, std::fabs(local.z) + k_OverHead});
        return;
    }
}

void HealthBar::OnLateFrame() {
    const Agent* troop = Troop.Get();
    const bool shown = troop && Wanted(*troop);
    SetShown(shown);
    if (!shown) return;
    PlaceOverHead(*troop);
    // The troop's x scale carries its facing; the bar takes the same sign so the two cancel.
    const float facing = troop->Object().LocalScale().x < 0 ? -1.0f : 1.0f;
    Object().SetLocalScale({facing, 1, 1});
    const float left =
        std::clamp(static_cast<float>(troop->Health) / std::max(1, troop->Data.TotalHealth), 0.0f, 1.0f);
    if (engine::SpriteRenderer* fill = Fill.Get()) {
        fill->Object().SetLocalScale({left, 1, 1});
        fill->Color = troop->IsPlayer ? k_PlayerColor : k_EnemyColor;
    }
}

HealthBar& HealthBar::Build(engine::SceneObject& o, Agent& troop) {
    engine::SceneObject& root = o.CreateChild("HealthBar");
    auto& bar = root.AddComponent<HealthBar>();
    bar.Troop = &troop;
    auto& back = root.AddComponent<engine::SpriteRenderer>();
    back.SetSprite(Atlas::GetSprite("Game", "health_bar_back"));
    back.SortOrder = k_SortOrder;
    engine::SceneObject& fillObject = root.CreateChild("Fill");
    fillObject.SetLocalPosition({k_FillLeft, 0, 0});
    auto& fill = fillObject.AddComponent<engine::SpriteRenderer>();
    fill.SetSprite(Atlas::GetSprite("Game", "health_bar_fill"));
    fill.SortOrder = k_SortOrder + 1;
    bar.Back = &back;
    bar.Fill = &fill;
    back.SetEnabled(false);
    fill.SetEnabled(false);
    return bar;
}

}  // namespace skerry
