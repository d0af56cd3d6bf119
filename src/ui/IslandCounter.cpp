// The island counter of a run.
#include "ui/IslandCounter.h"

#include "engine/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "managers/GameManager.h"
#include "util/Atlas.h"

namespace skerry {

engine::Ref<IslandCounter> IslandCounter::s_Instance;

void IslandCounter::OnCreate() {
    s_Instance = this;
}

std::string IslandCounter::Caption(int mapCount) {
    return "Island " + std::to_string(static_cast<long long>(mapCount) + 1);
}

void IslandCounter::OnFirstFrame() {
    if (engine::Label* l = Label.Get()) l->Text = Caption(GameManager::s_MapCount);
}

IslandCounter& BuildIslandCounter(engine::SceneObject& canvas) {
    engine::SceneObject& o = canvas.CreateChild("IslandCounter");
    // Centred under the purse, clear of the speed button on the left and the sound switches on the
    // right.
    engine::AddFixedRect(o, {0.5f, 0}, {150, 46}, {0, 106});
    auto& plate = o.AddComponent<engine::Image>();
    plate.SetSprite(Atlas::GetSprite("UI", "dark_plate"));
    plate.RaycastTarget = false;
    auto& counter = o.AddComponent<IslandCounter>();
    engine::SceneObject& text = o.CreateChild("Caption");
    engine::AddFixedRect(text, {0.5f, 0.5f}, {150, 40}, {0, -1});
    auto& label = text.AddComponent<engine::Label>();
    label.FontSize = 24;
    label.Color = engine::Rgba::White();
    label.Text = IslandCounter::Caption(0);
    counter.Label = &label;
    return counter;
}

}  // namespace skerry
