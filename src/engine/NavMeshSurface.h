// The walkable ground of a scene: built on request from the modifiers under it, stepped every frame.
#pragma once

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMesh.h"

namespace engine {

// The surface most recently switched on is the one new agents walk on. BuildNavMesh rebuilds the mesh
// at once from every active NavModifier under this object (a walkable one contributes the 1 × 1 square
// at its world position); agents live on across rebuilds (see NavCrowd). The crowd steps once a frame,
// right after the frame hooks, by the frame's game step; then agents' objects follow their agents.
class NavAgent;

class NavMeshSurface : public Component {
public:
    NavMeshSurface();
    ~NavMeshSurface() override;

    static NavMeshSurface* Active();
    // Path-finding work per frame (polygon expansions) and how far ahead (seconds) agents look to avoid
    // each other; they apply to every surface, now and later.
    static void SetPathfindingIterationsPerFrame(int iterations);
    static void SetAvoidancePredictionTime(float seconds);
    static int PathfindingIterationsPerFrame() { return s_pathIterations; }
    static float AvoidancePredictionTime() { return s_predictionTime; }

    void BuildNavMesh();
    // Null until the first BuildNavMesh.
    NavMesh* Mesh() { return _mesh.get(); }
    NavCrowd* Crowd() { return _crowd.get(); }
    int SquareCount() const { return _mesh ? _mesh->SquareCount() : 0; }

protected:
    void OnCreate() override;
    void OnEnable() override;

private:
    friend class NavAgent;
    void Step();
    void Register(NavAgent& agent);

    std::unique_ptr<NavMesh> _mesh;
    std::unique_ptr<NavCrowd> _crowd;  // after the mesh: destroyed first
    std::vector<Ref<NavAgent>> _agents;
    static Ref<NavMeshSurface> s_active;
    static int s_pathIterations;
    static float s_predictionTime;
};

}  // namespace engine
