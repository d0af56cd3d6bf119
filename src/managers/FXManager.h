// Plays the game's five particle effects at world positions from pools of reusable copies.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ParticleEffect.h"
#include "engine/Prefab.h"
#include "engine/Ref.h"
#include "engine/ui/Canvas.h"
#include "game/GameContext.h"

namespace skerry {

// Offers the game one call per effect, each taking only a world position. Each effect has its own
// prefab and its own list of copies, and the pool helpers take these as parameters, so the same
// code can serve any of the five. Callers go through s_Instance and test it for null, as
// GameManager does.
class FXManager : public engine::Component {
public:
    // The first effects manager created; later ones stay inert.
    static constexpr Published<FXManager, &RunPart::Effects> s_Instance{};
    static constexpr int _instancesPerFX = 5;

    engine::Ref<engine::Canvas> canvas;
    engine::PrefabRef _deathPS, _fireExplosionPS, _upgradePS, _fusionPS, _novaPS;
    std::vector<engine::Ref<engine::ParticleEffect>> _deathList, _fireExplosionList, _upgradeList,
        _fusionList, _novaList;
    std::map<std::string, engine::Ref<engine::SceneObject>> _fxContainers;

    void DieFX(engine::Vec3 position);
    void FireExplosionFX(engine::Vec3 position);
    void UpgradeFX(engine::Vec3 position);
    void FusionFX(engine::Vec3 position);
    // In a merge GameManager calls this before it spawns the new troop, so the effect is requested
    // even if no troop comes; for a clone it calls only once the twin exists.
    void CreateFX(engine::Vec3 position);

protected:
    void OnCreate() override;
    void OnEnable() override;

private:
    void SetupPool();
    std::vector<engine::Ref<engine::ParticleEffect>> InstantiateFX(const engine::PrefabRef& fxTemplate,
                                                                   int amount);
    // Takes the pool by mutable reference with its template alongside, so a call can add a copy to
    // the caller's own list.
    engine::ParticleEffect* GetFromPool(std::vector<engine::Ref<engine::ParticleEffect>>& pool,
                                        const engine::PrefabRef& fxTemplate);
    void DoFX(engine::ParticleEffect* effect, engine::Vec3 position, const char* operation);
    void AssignCamera();
    void ScaleActive(engine::SceneObject& o);

    bool _listening = false;
};

}  // namespace skerry
