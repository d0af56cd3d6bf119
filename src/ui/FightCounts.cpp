// The fight's counts: what they read and how their badges are built.
#include "ui/FightCounts.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "managers/AgentManager.h"
#include "managers/GameManager.h"
#include "ui/GameOverPanel.h"
#include "util/Atlas.h"

namespace skerry {

std::optional<std::pair<int, int>> FightCounts::Counts() {
    AgentManager* agents = AgentManager::s_Instance.Get();
    if (GameManager::s_GameState != GameState::Combat || !agents) return std::nullopt;
    return std::make_pair(agents->Standing(true), agents->Standing(false));
}

void FightCounts::OnCreate() {
    s_Instance = this;
}

void FightCounts::OnLateFrame() {
    engine::SceneObject* plate = Plate.Get();
    if (!plate) return;
    std::optional<std::pair<int, int>> counts = GameOverPanel::isOpen ? std::nullopt : Counts();
    if (plate->ActiveSelf() != counts.has_value()) plate->SetActive(counts.has_value());
    if (!counts) return;
    if (engine::Label* l = PlayerLabel.Get()) l->Text = std::to_string(counts->first);
    if (engine::Label* l = EnemyLabel.Get()) l->Text = std::to_string(counts->second);
}

FightCounts& BuildFightCounts(engine::SceneObject& canvas) {
    engine::SceneObject& root = canvas.CreateChild("FightCounts");
    auto& counts = root.AddComponent<FightCounts>();
    engine::SceneObject& both = root.CreateChild("Plate");
    auto& area = both.AddComponent<engine::UiRect>();
    area.AnchorMin = {0, 0};
    area.AnchorMax = {1, 1};
    area.SizeDelta = {0, 0};
    // A badge in each margin beside the map's top rows, the squad on the left and the enemies on the
    // right: the whole map leaves those strips free, and the shop below stays clear for a drag.
    auto badge = [&both](const char* name, float x, const char* atlas, const char* icon,
                         engine::Rgba color) -> engine::Label& {
        engine::SceneObject& o = both.CreateChild(name);
        engine::AddFixedRect(o, {x < 0 ? 1.0f : 0.0f, 0}, FightCounts::k_BadgeSize,
                             {x, 96 + FightCounts::k_BadgeSize.y / 2});
        auto& plate = o.AddComponent<engine::Image>();
        plate.SetSprite(Atlas::GetSprite("UI", "dark_plate"));
        plate.RaycastTarget = false;
        engine::SceneObject& picture = o.CreateChild("Icon");
        std::shared_ptr<const engine::Sprite> sprite = Atlas::GetSprite(atlas, icon);
        const engine::Vec2 world = sprite ? sprite->WorldSize() : engine::Vec2{1, 1};
        const float h = 34;
        engine::AddFixedRect(picture, {0.5f, 0.5f}, {h * world.x / std::max(world.y, 0.01f), h}, {0, -16});
        auto& image = picture.AddComponent<engine::Image>();
        image.SetSprite(sprite);
        image.RaycastTarget = false;
        engine::SceneObject& text = o.CreateChild("Count");
        engine::AddFixedRect(text, {0.5f, 0.5f}, {FightCounts::k_BadgeSize.x, 34}, {0, 20});
        auto& label = text.AddComponent<engine::Label>();
        label.FontSize = 26;
        label.Color = color;
        return label;
    };
    // Each side in its health bars' colour, lightened to read on the dark plate.
    const float margin = FightCounts::k_BadgeSize.x / 2 + 4;
    counts.PlayerLabel = &badge("Squad", margin, "Troops", "PlayerMelee1_idle_0", {0.62f, 0.8f, 1, 1});
    counts.EnemyLabel = &badge("Enemies", -margin, "Game", "skull", {1, 0.62f, 0.58f, 1});
    counts.Plate = &both;
    both.SetActive(false);
    return counts;
}

}  // namespace skerry
