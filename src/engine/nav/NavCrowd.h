// Navigation agents walking over a NavMesh: paths, steering and avoidance of a Detour crowd.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/Math.h"

namespace engine {

class NavMesh;

// How hard an agent works to steer around the others: more velocity samples per frame.
enum class AvoidanceQuality { None, Low, Medium, Good, High };

// What one agent is like. Distances in world units, times in seconds.
struct NavAgentParams {
    float Radius = 0.15f;
    float Height = 0.5f;
    // Top walking speed, units per second.
    float Speed = 1.0f;
    // Most change of velocity, units per second squared; also how hard the agent brakes.
    float Acceleration = 8.0f;
    // The agent slows down before its destination and stops once the rest of its path is this short.
    float StoppingDistance = 0.0f;
    AvoidanceQuality Quality = AvoidanceQuality::High;
};

// Names one agent of one crowd. It reads as gone once the agent is removed, even if its slot is reused.
struct NavAgentId {
    std::uint32_t Index = 0;
    std::uint32_t Generation = 0;  // 0: names no agent
    constexpr bool operator==(const NavAgentId&) const = default;
};

// Detour's neighbour grid names agents by 16-bit numbers.
inline constexpr int k_MostAgents = 65535;

struct NavCrowdSettings {
    // Room for agents standing on the mesh at the start. More may exist at any time; when one more must
    // stand on the mesh, the crowd doubles its room and keeps every agent just as it was.
    int InitialCapacity = 128;
    // Most agents on the mesh at once; one switched on beyond them is refused (it stays off the mesh, and
    // the refusal is reported once on stderr). At most k_MostAgents.
    int MostAgents = k_MostAgents;
    // The largest radius of an agent; sizes Detour's neighbour grid.
    float MaxAgentRadius = 0.5f;
    // An agent switched on or warped this close to the ground (across / up or down) is put onto it.
    float AttachHorizontalTolerance = 0.25f;
    float AttachVerticalTolerance = 0.5f;
    // A destination is moved to the nearest ground within this distance across the x–z plane.
    float DestinationSearchRadius = 3.0f;
};

// A crowd of agents over one NavMesh. An agent is switched on (it stands on the ground and walks) or
// off (it only keeps a position). Switching on puts the agent onto the ground at its position, within
// AttachHorizontalTolerance; with no ground there it stays on but off the mesh until switched off and
// on again or warped. A rebuild of the mesh keeps every agent: those on ground that stays keep position,
// velocity and destination, and are re-aimed at the destination they were given; those whose ground
// vanished drop off the mesh, lose their path and stay where they were. The crowd makes room for every
// agent switched on (see NavCrowdSettings); growing changes nothing about how the agents walk.
//
// Detour settings behind the two global settings:
// - Path-finding iterations per frame: dtCrowd spends a fixed budget inside its update (a 20-iteration
//   quick search per request and MAX_ITERS_PER_UPDATE = 100 for its path queue, constants compiled into
//   the library), so the crowd plans paths to new destinations itself with a sliced A* search
//   (dtNavMeshQuery::updateSlicedFindPath) and hands each finished path to the Detour agent as its
//   corridor. One iteration is one polygon taken off the open list, the unit of Detour's budgets. The
//   budget covers everything planned between two Updates; a request that does not fit waits in a queue
//   (path pending) and is served first after the next step. Detour's own re-plans (when a corridor turns
//   invalid, or to retry a path that fell short) still run on its fixed budget.
// - Avoidance prediction time: dtObstacleAvoidanceParams::horizTime of every quality, the time ahead
//   over which a candidate velocity is scored for collisions.
// Avoidance qualities are the adaptive velocity-sampling presets of Recast's demo crowd tool (divisions ×
// rings × depth: Low 5×2×1, Medium 5×2×2, Good 7×2×3, High 7×3×3); None switches avoidance off.
class NavCrowd {
public:
    static constexpr int k_DefaultPathIterationsPerFrame = 100;
    static constexpr float k_DefaultAvoidancePredictionTime = 2.5f;
    // How strongly agents push apart; 2 deadlocks two agents passing in a one-square corridor.
    static constexpr float k_SeparationWeight = 0.3f;

    // The mesh must outlive the crowd.
    explicit NavCrowd(NavMesh& mesh, const NavCrowdSettings& settings = {});
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    // Most A* iterations spent on new paths between two Updates, all agents together (at least 0).
    void SetPathIterationsPerFrame(int iterations);
    int PathIterationsPerFrame() const;
    // How far ahead, in seconds, avoidance looks for collisions (above 0).
    void SetAvoidancePredictionTime(float seconds);
    float AvoidancePredictionTime() const;

    // Makes an agent at the position, switched on (trying to stand on the ground there) or off.
    NavAgentId AddAgent(Vec3 position, const NavAgentParams& params = {}, bool enabled = true);
    // Forgets the agent; its id reads as gone from now on. Unknown ids are ignored.
    void RemoveAgent(NavAgentId id);
    bool Contains(NavAgentId id) const;
    int AgentCount() const;
    // Agents the crowd has room for on the mesh now; it grows as more stand on the mesh.
    int Capacity() const;

    // Switching off drops the agent's path and velocity and keeps its position. Switching on puts it
    // onto the ground at that position, if there is ground within the attach tolerance.
    void SetEnabled(NavAgentId id, bool enabled);
    bool IsEnabled(NavAgentId id) const;
    // Whether the agent is switched on and stands on the ground (it can take destinations).
    bool IsOnMesh(NavAgentId id) const;

    NavAgentParams Params(NavAgentId id) const;
    // Takes effect at once, also while the agent walks.
    void SetParams(NavAgentId id, const NavAgentParams& params);
    void SetSpeed(NavAgentId id, float speed);

    // Sends the agent to the ground nearest to target (within DestinationSearchRadius). Returns false,
    // changing nothing, when the agent is not on the mesh or there is no ground near target. The path is
    // planned at once while the frame's budget lasts, otherwise it is pending until a later Update.
    bool SetDestination(NavAgentId id, Vec3 target);
    // For a destination that moves a little every frame (a chase): while the agent's planned path holds
    // and target lies within replanDistance (across the x–z plane) of where the path was last planned
    // to, the end of the path slides over the ground to target, without a search; otherwise, and when
    // the slide is blocked, the same as SetDestination. Returns as SetDestination does.
    bool FollowDestination(NavAgentId id, Vec3 target, float replanDistance);
    // Where the agent is heading: the destination it was given, moved onto the ground. Its position when
    // it has no destination.
    Vec3 Destination(NavAgentId id) const;
    // Whether the agent has a destination (pending or planned).
    bool HasPath(NavAgentId id) const;
    // Whether a path to the destination has been asked for but not computed yet.
    bool IsPathPending(NavAgentId id) const;
    // Length of the rest of the path: the sum of the straight legs through the path's corners from the
    // agent to the end of its path (the destination, or the nearest reachable point to it). While the
    // path is pending, the straight-line distance to the destination; 0 with no destination or off the
    // mesh, and 0 within 0.01 of the end.
    float RemainingDistance(NavAgentId id) const;
    // Stops the agent where it is: no destination, no velocity.
    void ClearPath(NavAgentId id);

    // World position; on the mesh it lies on the ground.
    Vec3 Position(NavAgentId id) const;
    // Velocity in units per second; zero off the mesh.
    Vec3 Velocity(NavAgentId id) const;
    // Moves the agent to the position at once, dropping its path. A switched-on agent is put onto the
    // ground there (see SetEnabled). Returns whether it is on the mesh afterwards.
    bool Warp(NavAgentId id, Vec3 position);

    // Steps every agent by dt seconds (above 0; one frame, e.g. 1/30 s), then starts the next frame's
    // path budget on the pending requests. Must not be called from inside a Rebuild of the mesh.
    void Update(float dt);

    const NavMesh& Mesh() const;

private:
    friend class NavMesh;
    void OnMeshChanged();

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine
