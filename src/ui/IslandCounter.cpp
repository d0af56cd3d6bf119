// The island counter of a run.
#include "ui/IslandCounter.h"

#include "engine/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "managers/GameManager.h"
#include "ui/SpeedButton.h"
#include "util/Atlas.h"

namespace skerry {

void IslandCounter::OnCreate() {
    s_Instance = this;
}

std::string IslandCounter::Count(long long n) {
    return n > k_MostShown ? std::to_string(k_MostShown) + "+" : std::to_string(n);
}

std::string IslandCounter::Caption(int mapCount) {
    return "Island " + Count(static_cast<long long>(mapCount) + 1);
}

void IslandCounter::OnFirstFrame() {
    if (engine::Label* l = Label.Get()) l->Text = Caption(GameManager::s_MapCount);
}

void IslandCounter::OnFrame() {
    // The speed button takes the corner while it can be used.
    bool shown = !SpeedButton::Usable();
    if (engine::SceneObject* p = Plate.Get(); p && p->ActiveSelf() != shown) p->SetActive(shown);
}

IslandCounter& BuildIslandCounter(engine::SceneObject& canvas) {
    engine::SceneObject& root = canvas.CreateChild("IslandCounter");
    auto& counter = root.AddComponent<IslandCounter>();
    engine::SceneObject& o = root.CreateChild("Plate");
    // In the top-left corner, level with the purse: the whole map's top row begins right under the
    // purse, so anything below it would hide a cell. The speed button has the corner during fights.
    engine::AddFixedRect(o, {0, 0}, IslandCounter::k_Size, IslandCounter::k_Centre);
    auto& plate = o.AddComponent<engine::Image>();
    plate.SetSprite(Atlas::GetSprite("UI", "dark_plate"));
    plate.RaycastTarget = false;
    counter.Plate = &o;
    engine::SceneObject& text = o.CreateChild("Caption");
    engine::AddFixedRect(text, {0.5f, 0.5f}, {IslandCounter::k_Size.x - 6, 40}, {0, -1});
    auto& label = text.AddComponent<engine::Label>();
    label.FontSize = 20;
    label.Color = engine::Rgba::White();
    label.Text = IslandCounter::Caption(0);
    counter.Label = &label;
    return counter;
}

}  // namespace skerry
