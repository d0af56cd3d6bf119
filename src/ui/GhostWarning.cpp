// The warning of a drop that would reveal no island.
#include "ui/GhostWarning.h"

#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "managers/GameManager.h"
#include "ui/GameOverPanel.h"
#include "util/Atlas.h"

namespace skerry {

// Worked out afresh on each call from the map's ghost and the shop's two slots, so there is no
// state to reset. With no game manager or no map there is nothing to warn about.
bool GhostWarning::Warranted() {
    GameManager* gm = GameManager::s_Instance.Get();
    const Map* map = gm ? gm->Map.Get() : nullptr;
    // A ghost that does not fit is ruled out before its reveal count matters: only a drop that can
    // be made deserves the warning.
    if (!map || GameOverPanel::isOpen || !map->GhostFits() || map->GhostReveals() > 0) return false;
    for (bool slotA : {true, false})
        if (const Piece* piece = gm->OfferedPiece(slotA); piece && piece->_dragging) return true;
    return false;
}

bool GhostWarning::Shown() const {
    const engine::SceneObject* plate = Plate.Get();
    return plate && plate->ActiveInHierarchy();
}

void GhostWarning::OnCreate() {
    s_Instance = this;
}

void GhostWarning::OnLateFrame() {
    engine::SceneObject* plate = Plate.Get();
    if (!plate) return;
    bool warn = Warranted();
    // Called each frame, so the plate is switched only when the answer changes.
    if (plate->ActiveSelf() != warn) plate->SetActive(warn);
}

GhostWarning& BuildGhostWarning(engine::SceneObject& canvas) {
    engine::SceneObject& root = canvas.CreateChild("GhostWarning");
    // The component sits on the root, not on the plate, so hiding the plate leaves the object that
    // has to show it again active.
    auto& warning = root.AddComponent<GhostWarning>();
    engine::SceneObject& plate = root.CreateChild("Plate");
    // Centred at 746 and 62 high, the plate spans 715 to 777, which leaves 9 pixels below the
    // map's edge and 8 above the shop's slots.
    engine::AddFixedRect(plate, {0.5f, 0}, GhostWarning::k_Size, {0, GhostWarning::k_CentreY});
    auto& image = plate.AddComponent<engine::Image>();
    image.SetSprite(Atlas::GetSprite("UI", "dark_plate"));
    // It must never stand between a finger and the drop.
    image.RaycastTarget = false;
    engine::SceneObject& title = plate.CreateChild("Title");
    engine::AddFixedRect(title, {0.5f, 0.5f}, {300, 28}, {0, -13});
    auto& titleLabel = title.AddComponent<engine::Label>();
    titleLabel.FontSize = 22;
    titleLabel.Color = {1.0f, 0.8f, 0.3f, 1};
    titleLabel.Text = GhostWarning::k_Title;
    engine::SceneObject& detail = plate.CreateChild("Detail");
    engine::AddFixedRect(detail, {0.5f, 0.5f}, {300, 24}, {0, 14});
    auto& detailLabel = detail.AddComponent<engine::Label>();
    detailLabel.FontSize = 18;
    detailLabel.Color = engine::Rgba::White();
    detailLabel.Text = GhostWarning::k_Detail;
    warning.Plate = &plate;
    warning.TitleLabel = &titleLabel;
    warning.DetailLabel = &detailLabel;
    plate.SetActive(false);
    return warning;
}

}  // namespace skerry
