// The effects manager and its pools.
#include "managers/FXManager.h"

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"

namespace skerry {

// Only the first manager publishes itself and fills the pools; a later one returns at once and
// keeps its lists empty.
void FXManager::OnCreate() {
    if (s_Instance) return;
    s_Instance = this;
    SetupPool();
}

// Runs at each switching on, so the flag keeps the listener from being registered twice.
void FXManager::OnEnable() {
    if (_listening) return;
    _listening = true;
    // The engine drops the listener with this component; while switched off it ignores scene changes.
    GetEngine().OnSceneChanged(this, [this](const std::string&) {
        if (IsActiveAndEnabled()) AssignCamera();
    });
}

void FXManager::SetupPool() {
    _deathList = InstantiateFX(_deathPS, _instancesPerFX);
    _fireExplosionList = InstantiateFX(_fireExplosionPS, _instancesPerFX);
    _upgradeList = InstantiateFX(_upgradePS, _instancesPerFX);
    _fusionList = InstantiateFX(_fusionPS, _instancesPerFX);
    _novaList = InstantiateFX(_novaPS, _instancesPerFX);
}

// Makes `amount` idle copies under a child container named after the template. Containers are
// looked up by that name, so later calls for the same template reuse the first one, and two
// templates sharing a name share a container. A null template yields an empty list.
std::vector<engine::Ref<engine::ParticleEffect>> FXManager::InstantiateFX(const engine::PrefabRef& fxTemplate,
                                                                          int amount) {
    std::vector<engine::Ref<engine::ParticleEffect>> result;
    if (!fxTemplate) return result;
    engine::Engine& e = GetEngine();
    engine::SceneObject* container = nullptr;
    auto it = _fxContainers.find(fxTemplate->Name);
    if (it != _fxContainers.end()) container = it->second.Get();
    // Also true when the map has an entry whose object is gone; a new container then takes its
    // place.
    if (!container) {
        container = &Object().CreateChild(fxTemplate->Name);
        container->SetLocalPosition({0, 0, 0});
        _fxContainers[fxTemplate->Name] = container;
    }
    for (int i = 0; i < amount; ++i) {
        engine::SceneObject& clone = e.Instantiate(*fxTemplate, *container);
        // Being switched off is what marks a copy as free to GetFromPool.
        clone.SetActive(false);
        result.emplace_back(clone.GetComponent<engine::ParticleEffect>());
    }
    return result;
}

// Hands out the first copy that is switched off. If all are in use, the pool grows by one and
// keeps the addition: with 3 copies playing, a fourth request leaves a pool of 4. The copy comes
// back still switched off, so it must be activated before the next request or it would be handed
// out again.
engine::ParticleEffect* FXManager::GetFromPool(std::vector<engine::Ref<engine::ParticleEffect>>& pool,
                                               const engine::PrefabRef& fxTemplate) {
    for (auto& ref : pool)
        if (engine::ParticleEffect* fx = ref.Get(); fx && !fx->Object().ActiveSelf()) return fx;
    auto more = InstantiateFX(fxTemplate, 1);
    // Happens when the template is null; DoFX then shows and logs nothing.
    if (more.empty()) return nullptr;
    pool.push_back(more.front());
    return more.front().Get();
}

void FXManager::DoFX(engine::ParticleEffect* effect, engine::Vec3 position, const char* operation) {
    if (!effect) return;
    // Moved before it is switched on, so that it does not start at the place of its last use.
    effect->Object().SetPosition(position);
    effect->Object().SetActive(true);
    GetEngine().GetReport().LogEvent("fx",
                                     {{"name", operation}, {"pos", {position.x, position.y, position.z}}});
}

void FXManager::DieFX(engine::Vec3 p) {
    DoFX(GetFromPool(_deathList, _deathPS), p, "DieFX");
}
void FXManager::FireExplosionFX(engine::Vec3 p) {
    DoFX(GetFromPool(_fireExplosionList, _fireExplosionPS), p, "FireExplosionFX");
}
void FXManager::UpgradeFX(engine::Vec3 p) {
    DoFX(GetFromPool(_upgradeList, _upgradePS), p, "UpgradeFX");
}
void FXManager::FusionFX(engine::Vec3 p) {
    DoFX(GetFromPool(_fusionList, _fusionPS), p, "FusionFX");
}
void FXManager::CreateFX(engine::Vec3 p) {
    DoFX(GetFromPool(_novaList, _novaPS), p, "CreateFX");
}

void FXManager::AssignCamera() {
    if (engine::Canvas* c = canvas.Get()) {
        c->RenderCamera = GetEngine().MainCamera();
        c->PlaneDistance = 1;
    }
    // Done even when there is no canvas to give the camera to.
    ScaleActive(Object());
}

// Resets the local scale to 1 down the tree, starting with the manager's own object. It stops at
// an object that is switched off, leaving that whole branch alone, so idle pooled copies keep the
// scale they have.
void FXManager::ScaleActive(engine::SceneObject& o) {
    if (!o.ActiveSelf()) return;
    o.SetLocalScale({1, 1, 1});
    for (int i = 0; i < o.ChildCount(); ++i) ScaleActive(*o.Child(i));
}

}  // namespace skerry
