// A navigation agent on an object: walks it over the active navigation surface towards a destination.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/nav/NavCrowd.h"

namespace engine {

class NavMeshSurface;

// While enabled the agent stands on the active surface's ground at its object's position (when there is
// ground there; otherwise IsOnNavMesh is false until it is switched off and on over ground). Each frame
// the crowd moves it and its object follows; moving the object by hand moves the agent with it.
class NavAgent : public Component {
public:
    NavAgent();
    ~NavAgent() override;

    float Speed() const { return _params.Speed; }
    void SetSpeed(float speed);
    float Acceleration() const { return _params.Acceleration; }
    void SetAcceleration(float a);
    float Radius() const { return _params.Radius; }
    void SetRadius(float r);
    float StoppingDistance() const { return _params.StoppingDistance; }
    void SetStoppingDistance(float d);
    AvoidanceQuality ObstacleAvoidance() const { return _params.Quality; }
    void SetObstacleAvoidance(AvoidanceQuality q);
    // The agent never turns its object (troops mirror themselves instead); kept for completeness.
    bool UpdateRotation = false;

    // False (and nothing changes) when the agent is off the ground or switched off.
    bool SetDestination(Vec3 target);
    // SetDestination for a target that moves (a chase): the path is planned again only once the target
    // has moved more than k_ReplanDistance from where it was planned to, or the path no longer holds; in
    // between its end slides after the target (see NavCrowd::FollowDestination).
    bool FollowDestination(Vec3 target);
    static constexpr float k_ReplanDistance = 0.5f;
    Vec3 Destination() const;
    // Length left along the path; while a path is being planned, the straight distance.
    float RemainingDistance() const;
    bool PathPending() const;
    Vec3 Velocity() const;
    bool IsOnNavMesh() const;
    // Stops walking: forgets the path and the velocity.
    void ResetPath();

    // The surface calls this after each crowd step.
    void FollowAgent();
    // The surface calls this before each crowd step: a hand-moved object moves its agent.
    void SyncFromObject();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    NavCrowd* Crowd() const;
    bool Bound() const;
    void Bind();
    void Unbind();

    NavAgentParams _params;
    Ref<NavMeshSurface> _surface;
    NavAgentId _id;
    Vec3 _lastWritten;
    bool _haveWritten = false;
};

}  // namespace engine
