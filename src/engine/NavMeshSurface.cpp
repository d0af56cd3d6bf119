// Navigation surface: mesh building from modifiers and the crowd's frame step.
#include "engine/NavMeshSurface.h"

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/NavAgent.h"
#include "engine/NavModifier.h"
#include "engine/SceneObject.h"

namespace engine {

Ref<NavMeshSurface> NavMeshSurface::s_active;
int NavMeshSurface::s_pathIterations = NavCrowd::k_DefaultPathIterationsPerFrame;
float NavMeshSurface::s_predictionTime = NavCrowd::k_DefaultAvoidancePredictionTime;

NavMeshSurface::NavMeshSurface() = default;
NavMeshSurface::~NavMeshSurface() = default;

NavMeshSurface* NavMeshSurface::Active() {
    return s_active.Get();
}

void NavMeshSurface::SetPathfindingIterationsPerFrame(int iterations) {
    // Stored first, so a crowd built later starts with the value; only the active surface's crowd
    // gets it at once.
    s_pathIterations = iterations;
    if (NavMeshSurface* s = Active(); s && s->_crowd) s->_crowd->SetPathIterationsPerFrame(iterations);
}

void NavMeshSurface::SetAvoidancePredictionTime(float seconds) {
    s_predictionTime = seconds;
    if (NavMeshSurface* s = Active(); s && s->_crowd) s->_crowd->SetAvoidancePredictionTime(seconds);
}

void NavMeshSurface::OnCreate() {
    GetEngine().AddSystem(FramePhase::AfterFrameHooks, this, [this] {
        if (IsActiveAndEnabled()) Step();
    });
}

void NavMeshSurface::OnEnable() {
    s_active = this;
}

void NavMeshSurface::BuildNavMesh() {
    std::vector<Vec3> squares;
    // The modifiers that are not walkable add no square, yet they can still supply the lattice
    // origin below.
    std::vector<NavModifier*> modifiers = Object().GetComponentsInChildren<NavModifier>();
    for (NavModifier* m : modifiers)
        if (m->Enabled() && m->Area == NavModifier::k_Walkable) squares.push_back(m->Object().Position());
    // Mesh and crowd are made once and then kept, so agents keep their ids across rebuilds. The
    // lattice origin is therefore fixed by the first build, even if that build found no modifiers.
    if (!_mesh) {
        // Every tile sits on one lattice; any modifier names it.
        NavMeshSettings settings;
        if (!modifiers.empty()) settings.LatticeOrigin = modifiers.front()->Object().Position();
        _mesh = std::make_unique<NavMesh>(settings);
        _crowd = std::make_unique<NavCrowd>(*_mesh);
        _crowd->SetPathIterationsPerFrame(s_pathIterations);
        _crowd->SetAvoidancePredictionTime(s_predictionTime);
    }
    _mesh->Rebuild(squares);
}

void NavMeshSurface::Register(NavAgent& agent) {
    Ref<NavAgent> ref(&agent);
    // An agent that binds again may already be listed; a second entry would sync and move it twice
    // a step.
    if (std::find(_agents.begin(), _agents.end(), ref) == _agents.end()) _agents.push_back(ref);
}

void NavMeshSurface::Step() {
    if (!_crowd) return;
    // Agents destroyed since the last step leave empty references, which must go before the loops
    // dereference them.
    std::erase_if(_agents, [](const Ref<NavAgent>& a) { return !a; });
    // Hand moves reach the crowd before it steps, so that the step starts from the new place and
    // FollowAgent does not pull the object back.
    for (auto& a : _agents) a->SyncFromObject();
    float dt = GetEngine().GetTime().DeltaTime();
    // A paused game skips the update, but hand-moved objects still carry their agents along.
    if (dt > 0) _crowd->Update(dt);
    for (auto& a : _agents) a->FollowAgent();
}

}  // namespace engine
