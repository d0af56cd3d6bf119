// Navigation agents over a NavMesh: a dtCrowd for steering, our own budgeted planner for paths.
#include "engine/nav/NavCrowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/nav/NavMesh.h"

namespace engine {

namespace {

// dtPathCorridor holds fewer than 256 polygons.
constexpr int k_MaxPath = 255;
constexpr int k_MaxStraightPath = k_MaxPath + 2;
// Detour's corridor drops corners closer than this, so an agent this near the end has arrived.
constexpr float k_ArrivedDistance = 0.01f;
// Half-width of the first, cheap look for the ground under a destination.
constexpr float k_OnGroundSearch = 0.01f;
// After a rebuild, an agent whose square went away keeps walking only if other ground is this close.
constexpr float k_ReseatTolerance = 0.05f;

struct CrowdDeleter {
    void operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }
};
struct QueryDeleter {
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
};

const dtQueryFilter& Filter() {
    static const dtQueryFilter s_filter;
    return s_filter;
}

Vec3 ToVec3(const float* v) {
    return {v[0], v[1], v[2]};
}

float Distance(const float* a, const float* b) {
    return std::sqrt(dtVdistSqr(a, b));
}

bool IsSteering(unsigned char targetState) {
    return targetState == DT_CROWDAGENT_TARGET_VALID || targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

dtCrowdAgentParams ToDetour(const NavAgentParams& params) {
    dtCrowdAgentParams out{};
    out.radius = std::max(params.Radius, 0.0f);
    out.height = std::max(params.Height, 0.01f);
    out.maxAcceleration = std::max(params.Acceleration, 0.0f);
    out.maxSpeed = std::max(params.Speed, 0.0f);
    // Detour's suggested ranges, scaled by the radius; the floors keep a zero radius legal.
    out.collisionQueryRange = std::max(out.radius * 8.0f, 0.1f);
    out.pathOptimizationRange = std::max(out.radius * 30.0f, 1.0f);
    out.separationWeight = NavCrowd::k_SeparationWeight;
    out.updateFlags =
        DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    if (params.Quality != AvoidanceQuality::None) {
        out.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        out.obstacleAvoidanceType = static_cast<unsigned char>(static_cast<int>(params.Quality) - 1);
    }
    out.queryFilterType = 0;
    out.userData = nullptr;
    return out;
}

struct Slot {
    std::uint32_t Generation = 0;
    bool Alive = false;
    bool Enabled = false;
    int CrowdIndex = -1;  // -1: not in the Detour crowd (switched off, or no ground under it)
    NavAgentParams Params;
    Vec3 Position;  // the agent's position while it is not in the Detour crowd
    bool HasTarget = false;
    bool Queued = false;
    Vec3 Requested;   // the destination as given
    Vec3 PlannedFor;  // the destination as given to the last search (Follow slides the path from there)
    Vec3 Target;      // the destination moved onto the ground
    dtPolyRef TargetRef = 0;
    float AppliedSpeed = 0;  // the top speed last handed to Detour (lower while braking)
    bool RefusalReported = false;
};

}  // namespace

struct NavCrowd::Impl {
    NavMesh& Mesh;
    NavCrowdSettings Settings;
    std::unique_ptr<dtCrowd, CrowdDeleter> Crowd;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> Planner;
    std::vector<Slot> Slots;
    std::vector<std::uint32_t> FreeSlots;
    int Count = 0;

    // Requests waiting for budget, oldest first. Only the front one may have a search under way.
    std::deque<std::uint32_t> Queue;
    bool SearchActive = false;
    dtStatus SearchStatus = 0;
    int IterationsPerFrame = k_DefaultPathIterationsPerFrame;
    int BudgetLeft = k_DefaultPathIterationsPerFrame;
    float PredictionTime = k_DefaultAvoidancePredictionTime;

    Impl(NavMesh& mesh, const NavCrowdSettings& settings) : Mesh(mesh), Settings(settings) {}

    Slot* Find(NavAgentId id) {
        if (id.Generation == 0 || id.Index >= Slots.size()) return nullptr;
        Slot& slot = Slots[id.Index];
        return slot.Alive && slot.Generation == id.Generation ? &slot : nullptr;
    }

    dtCrowdAgent* AgentOf(const Slot& slot) {
        return slot.CrowdIndex >= 0 ? Crowd->getEditableAgent(slot.CrowdIndex) : nullptr;
    }

    void ApplyAvoidanceParams() {
        // The sampling presets of Recast's demo crowd tool, cheap to thorough: divisions × rings × depth.
        static constexpr unsigned char k_Presets[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
        for (int i = 0; i < 4; ++i) {
            dtObstacleAvoidanceParams params = *Crowd->getObstacleAvoidanceParams(i);
            params.velBias = 0.5f;
            params.adaptiveDivs = k_Presets[i][0];
            params.adaptiveRings = k_Presets[i][1];
            params.adaptiveDepth = k_Presets[i][2];
            params.horizTime = PredictionTime;
            Crowd->setObstacleAvoidanceParams(i, &params);
        }
    }

    // Ground within the tolerances of p, and its polygon.
    std::optional<Vec3> Ground(Vec3 p, float horizontal, float vertical, dtPolyRef* ref = nullptr) {
        const float centre[3] = {p.x, p.y, p.z};
        const float extents[3] = {horizontal, vertical, horizontal};
        dtPolyRef found = 0;
        float nearest[3];
        if (dtStatusFailed(Planner->findNearestPoly(centre, extents, &Filter(), &found, nearest)) || !found) {
            return std::nullopt;
        }
        const float dx = nearest[0] - p.x;
        const float dz = nearest[2] - p.z;
        if (dx * dx + dz * dz > horizontal * horizontal * 1.0001f + 1e-10f) return std::nullopt;
        if (ref) *ref = found;
        return ToVec3(nearest);
    }

    void Attach(std::uint32_t slotIndex) {
        Slot& slot = Slots[slotIndex];
        assert(slot.CrowdIndex < 0);
        const std::optional<Vec3> ground =
            Ground(slot.Position, Settings.AttachHorizontalTolerance, Settings.AttachVerticalTolerance);
        if (!ground) return;
        const dtCrowdAgentParams params = ToDetour(slot.Params);
        const float pos[3] = {ground->x, ground->y, ground->z};
        int index = Crowd->addAgent(pos, &params);
        if (index < 0 && Grow()) index = Crowd->addAgent(pos, &params);
        if (index < 0) {
            Refuse(slotIndex, Crowd->getAgentCount() >= Settings.MostAgents
                                  ? "the crowd already holds its most agents on the mesh, " +
                                        std::to_string(Settings.MostAgents)
                                  : std::string("no memory for a larger crowd"));
            return;
        }
        // Detour marks an agent it cannot place as invalid for good; never keep one of those.
        if (Crowd->getAgent(index)->state != DT_CROWDAGENT_STATE_WALKING) {
            Crowd->removeAgent(index);
            Refuse(slotIndex, "Detour found no polygon under it");
            return;
        }
        slot.CrowdIndex = index;
        slot.AppliedSpeed = params.maxSpeed;
        slot.Position = *ground;
    }

    // Says once per agent why it may not stand on the mesh; it stays switched on but off the mesh.
    void Refuse(std::uint32_t index, const std::string& reason) {
        Slot& slot = Slots[index];
        if (slot.RefusalReported) return;
        slot.RefusalReported = true;
        std::fprintf(stderr, "skerry: navigation: agent %u may not stand on the mesh: %s\n", index,
                     reason.c_str());
    }

    // Twice the room: a new Detour crowd that takes over every agent at its own index, with all it had
    // (position, velocities, path, walls, move state, parameters), so the walk goes on as if the crowd
    // had been this large all along. False, changing nothing, when the crowd may not grow.
    bool Grow() {
        const int capacity = Crowd->getAgentCount();
        if (capacity >= Settings.MostAgents) return false;
        const int larger = std::min(capacity * 2, Settings.MostAgents);
        std::unique_ptr<dtCrowd, CrowdDeleter> grown(dtAllocCrowd());
        if (!grown || !grown->init(larger, Settings.MaxAgentRadius, Mesh._mesh.get())) return false;
        for (int i = 0; i < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++i)
            grown->setObstacleAvoidanceParams(i, Crowd->getObstacleAvoidanceParams(i));
        for (int i = 0; i < DT_CROWD_MAX_QUERY_FILTER_TYPE; ++i)
            *grown->getEditableFilter(i) = *Crowd->getFilter(i);
        // Detour adds at the lowest free index; fillers hold the free ones until every agent is in.
        std::vector<int> fillers;
        for (int i = 0; i < capacity; ++i) {
            const dtCrowdAgent& old = *Crowd->getAgent(i);
            [[maybe_unused]] const int index = grown->addAgent(old.npos, &old.params);
            assert(index == i);
            if (old.active) {
                TakeOver(old, *grown->getEditableAgent(i));
            } else {
                fillers.push_back(i);
            }
        }
        for (int i : fillers) grown->removeAgent(i);
        Crowd = std::move(grown);
        return true;
    }

    static void TakeOver(const dtCrowdAgent& from, dtCrowdAgent& to) {
        to.state = from.state;
        to.partial = from.partial;
        to.corridor.reset(from.corridor.getFirstPoly(), from.corridor.getPos());
        to.corridor.setCorridor(from.corridor.getTarget(), from.corridor.getPath(),
                                from.corridor.getPathCount());
        // Plain numbers behind a class that forbids copies; rebuilding the walls instead would find
        // slightly different ones and change the walk.
        static_assert(std::is_standard_layout_v<dtLocalBoundary>);
        std::memcpy(static_cast<void*>(&to.boundary), &from.boundary, sizeof(dtLocalBoundary));
        to.topologyOptTime = from.topologyOptTime;
        std::copy(std::begin(from.neis), std::end(from.neis), std::begin(to.neis));
        to.nneis = from.nneis;
        to.desiredSpeed = from.desiredSpeed;
        dtVcopy(to.npos, from.npos);
        dtVcopy(to.disp, from.disp);
        dtVcopy(to.dvel, from.dvel);
        dtVcopy(to.nvel, from.nvel);
        dtVcopy(to.vel, from.vel);
        to.params = from.params;
        std::copy(std::begin(from.cornerVerts), std::end(from.cornerVerts), std::begin(to.cornerVerts));
        std::copy(std::begin(from.cornerFlags), std::end(from.cornerFlags), std::begin(to.cornerFlags));
        std::copy(std::begin(from.cornerPolys), std::end(from.cornerPolys), std::begin(to.cornerPolys));
        to.ncorners = from.ncorners;
        to.targetState = from.targetState;
        to.targetRef = from.targetRef;
        dtVcopy(to.targetPos, from.targetPos);
        // A request in the old crowd's path queue is asked for again in the new one.
        to.targetPathqRef = DT_PATHQ_INVALID;
        if (to.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH)
            to.targetState = DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE;
        to.targetReplan = from.targetReplan;
        to.targetReplanTime = from.targetReplanTime;
    }

    void Unqueue(std::uint32_t index) {
        Slot& slot = Slots[index];
        if (!slot.Queued) return;
        if (Queue.front() == index) SearchActive = false;
        Queue.erase(std::find(Queue.begin(), Queue.end(), index));
        slot.Queued = false;
    }

    void Detach(std::uint32_t index) {
        Slot& slot = Slots[index];
        Unqueue(index);
        slot.HasTarget = false;
        if (slot.CrowdIndex < 0) return;
        slot.Position = ToVec3(Crowd->getAgent(slot.CrowdIndex)->npos);
        Crowd->removeAgent(slot.CrowdIndex);
        slot.CrowdIndex = -1;
    }

    void Stop(std::uint32_t index) {
        Slot& slot = Slots[index];
        Unqueue(index);
        slot.HasTarget = false;
        dtCrowdAgent* agent = AgentOf(slot);
        if (!agent) return;
        Crowd->resetMoveTarget(slot.CrowdIndex);
        dtVset(agent->vel, 0, 0, 0);
        dtVset(agent->nvel, 0, 0, 0);
        dtVset(agent->dvel, 0, 0, 0);
    }

    // Points the agent at target; plans at once if nothing waits and the budget allows.
    bool Aim(std::uint32_t index, Vec3 target) {
        Slot& slot = Slots[index];
        if (slot.CrowdIndex < 0) return false;
        const float radius = Settings.DestinationSearchRadius;
        dtPolyRef ref = 0;
        // Most destinations lie on the ground; a small box looks at one square instead of dozens.
        std::optional<Vec3> ground = Ground(target, k_OnGroundSearch, radius, &ref);
        if (!ground) ground = Ground(target, radius, radius, &ref);
        if (!ground) return false;
        slot.Requested = target;
        slot.PlannedFor = target;
        slot.Target = *ground;
        slot.TargetRef = ref;
        slot.HasTarget = true;
        if (slot.Queued) {
            // A search under way is heading for the old destination.
            if (Queue.front() == index) SearchActive = false;
            return true;
        }
        // First come, first served: planning now while others wait would jump the queue.
        if (Queue.empty() && Plan(index)) return slot.HasTarget;
        Queue.push_back(index);
        slot.Queued = true;
        return true;
    }

    bool Follow(std::uint32_t index, Vec3 target, float replanDistance) {
        Slot& slot = Slots[index];
        dtCrowdAgent* agent = AgentOf(slot);
        if (!agent) return false;
        const bool planned =
            slot.HasTarget && !slot.Queued && agent->targetState == DT_CROWDAGENT_TARGET_VALID;
        const float dx = target.x - slot.PlannedFor.x;
        const float dz = target.z - slot.PlannedFor.z;
        if (!planned || dx * dx + dz * dz > replanDistance * replanDistance) return Aim(index, target);
        // A target standing still (striking, or waiting) leaves the path as it is.
        if (target == slot.Requested) return true;
        dtPolyRef ref = 0;
        const std::optional<Vec3> ground =
            Ground(target, k_OnGroundSearch, Settings.DestinationSearchRadius, &ref);
        if (!ground || !Planner->isValidPolyRef(agent->corridor.getLastPoly(), &Filter()))
            return Aim(index, target);
        const float to[3] = {ground->x, ground->y, ground->z};
        if (!agent->corridor.moveTargetPosition(to, Planner.get(), &Filter())) return Aim(index, target);
        const float* end = agent->corridor.getTarget();
        // A wall in the way stops the slide short: only a search finds the way round.
        if (agent->corridor.getLastPoly() != ref ||
            dtVdist2DSqr(end, to) > k_ArrivedDistance * k_ArrivedDistance)
            return Aim(index, target);
        slot.Requested = target;
        slot.Target = ToVec3(end);
        slot.TargetRef = ref;
        agent->targetRef = ref;
        dtVcopy(agent->targetPos, end);
        return true;
    }

    // Runs the slot's search within the budget. True when it is finished (applied or given up).
    bool Plan(std::uint32_t index) {
        Slot& slot = Slots[index];
        dtCrowdAgent* agent = AgentOf(slot);
        for (;;) {
            if (!SearchActive) {
                const float target[3] = {slot.Target.x, slot.Target.y, slot.Target.z};
                SearchStatus = Planner->initSlicedFindPath(agent->corridor.getFirstPoly(), slot.TargetRef,
                                                           agent->npos, target, &Filter());
                SearchActive = true;
            }
            if (dtStatusInProgress(SearchStatus)) {
                if (BudgetLeft <= 0) return false;
                int done = 0;
                SearchStatus = Planner->updateSlicedFindPath(BudgetLeft, &done);
                BudgetLeft -= done;
                if (dtStatusInProgress(SearchStatus)) return false;
            }
            SearchActive = false;
            dtPolyRef path[k_MaxPath];
            int count = 0;
            if (dtStatusSucceed(SearchStatus)) {
                SearchStatus = Planner->finalizeSlicedFindPath(path, &count, k_MaxPath);
            }
            if (dtStatusFailed(SearchStatus) || count == 0) {
                Stop(index);
                return true;
            }
            // A search that took several frames started where the agent used to be; the path still
            // holds if the agent has only moved along it.
            const dtPolyRef* here = std::find(path, path + count, agent->corridor.getFirstPoly());
            if (here == path + count) continue;
            Apply(slot, *agent, here, static_cast<int>(path + count - here));
            return true;
        }
    }

    // Gives the agent a planned path the way dtCrowd does with the results of its own queue.
    void Apply(const Slot& slot, dtCrowdAgent& agent, const dtPolyRef* path, int count) {
        float end[3] = {slot.Target.x, slot.Target.y, slot.Target.z};
        const bool partial = path[count - 1] != slot.TargetRef;
        if (partial) {
            const float target[3] = {slot.Target.x, slot.Target.y, slot.Target.z};
            Planner->closestPointOnPoly(path[count - 1], target, end, nullptr);
        }
        // The path starts on the agent's own polygon, so its local walls (the boundary) still hold;
        // keeping them spares a wall search per agent for every chase re-plan.
        agent.corridor.setCorridor(end, path, count);
        agent.partial = partial;
        agent.targetRef = slot.TargetRef;
        agent.targetPos[0] = slot.Target.x;
        agent.targetPos[1] = slot.Target.y;
        agent.targetPos[2] = slot.Target.z;
        agent.targetPathqRef = DT_PATHQ_INVALID;
        agent.targetReplan = false;
        agent.targetReplanTime = 0;
        agent.targetState = DT_CROWDAGENT_TARGET_VALID;
    }

    void ServeQueue() {
        while (!Queue.empty()) {
            const std::uint32_t index = Queue.front();
            if (!Plan(index)) return;
            // Plan may have stopped the agent, which already took it off the queue.
            if (!Queue.empty() && Queue.front() == index) {
                Queue.pop_front();
                Slots[index].Queued = false;
            }
        }
    }

    // Length of the straight path from the agent through its corridor's corners to the corridor's end.
    float PathLength(const dtCrowdAgent& agent) {
        const float* end = agent.corridor.getTarget();
        // Within one convex polygon the straight line is the path (most chases end on a shared square).
        if (agent.corridor.getPathCount() == 1) return Distance(agent.npos, end);
        float points[k_MaxStraightPath * 3];
        int count = 0;
        Planner->findStraightPath(agent.npos, end, agent.corridor.getPath(), agent.corridor.getPathCount(),
                                  points, nullptr, nullptr, &count, k_MaxStraightPath, 0);
        if (count == 0) return Distance(agent.npos, end);
        float length = Distance(agent.npos, points);
        for (int i = 1; i < count; ++i) length += Distance(&points[(i - 1) * 3], &points[i * 3]);
        return length + Distance(&points[(count - 1) * 3], end);
    }

    // Detour slows agents only within two radii of the very end of a path. Lowering the top speed
    // makes them brake at their own acceleration and stand still at the stopping distance.
    void Brake(float dt) {
        for (Slot& slot : Slots) {
            dtCrowdAgent* agent = AgentOf(slot);
            if (!agent) continue;
            float speed = std::max(slot.Params.Speed, 0.0f);
            if (speed > 0 && IsSteering(agent->targetState)) {
                const float stop = std::max(slot.Params.StoppingDistance, 0.0f);
                const float accel = slot.Params.Acceleration;
                // Braking at half the acceleration leaves Detour's acceleration limit room to follow.
                const float brakingDistance = accel > 0 ? speed * speed / accel : 0.0f;
                // The straight line is never longer than the path: skip the path while far away.
                if (Distance(agent->npos, agent->corridor.getTarget()) <=
                    stop + brakingDistance + speed * dt) {
                    const float gap = PathLength(*agent) - stop;
                    if (gap <= 0) {
                        speed = 0;
                    } else {
                        speed = std::min(speed, gap / dt);
                        if (accel > 0) speed = std::min(speed, std::sqrt(accel * gap));
                    }
                }
            }
            if (speed != slot.AppliedSpeed) {
                dtCrowdAgentParams params = agent->params;
                params.maxSpeed = speed;
                Crowd->updateAgentParameters(slot.CrowdIndex, &params);
                slot.AppliedSpeed = speed;
            }
        }
    }
};

NavCrowd::NavCrowd(NavMesh& mesh, const NavCrowdSettings& settings)
    : _impl(std::make_unique<Impl>(mesh, settings)) {
    Impl& impl = *_impl;
    impl.Settings.MostAgents = std::clamp(impl.Settings.MostAgents, 1, k_MostAgents);
    impl.Settings.InitialCapacity = std::clamp(impl.Settings.InitialCapacity, 1, impl.Settings.MostAgents);
    impl.Settings.MaxAgentRadius = std::max(0.01f, impl.Settings.MaxAgentRadius);
    impl.Crowd.reset(dtAllocCrowd());
    impl.Planner.reset(dtAllocNavMeshQuery());
    dtNavMesh* detourMesh = mesh._mesh.get();
    [[maybe_unused]] const bool ready =
        impl.Crowd->init(impl.Settings.InitialCapacity, impl.Settings.MaxAgentRadius, detourMesh);
    assert(ready);
    // A search can visit every square; twice that leaves the node pool's hash room.
    const int nodes = std::clamp(mesh.Settings().MaxSquares * 2, 64, 65535);
    [[maybe_unused]] const dtStatus status = impl.Planner->init(detourMesh, nodes);
    assert(dtStatusSucceed(status));
    impl.ApplyAvoidanceParams();
    mesh.AttachCrowd(this);
}

NavCrowd::~NavCrowd() {
    _impl->Mesh.DetachCrowd(this);
}

void NavCrowd::SetPathIterationsPerFrame(int iterations) {
    const int budget = std::max(0, iterations);
    _impl->BudgetLeft = std::max(0, _impl->BudgetLeft + budget - _impl->IterationsPerFrame);
    _impl->IterationsPerFrame = budget;
}

int NavCrowd::PathIterationsPerFrame() const {
    return _impl->IterationsPerFrame;
}

void NavCrowd::SetAvoidancePredictionTime(float seconds) {
    _impl->PredictionTime = std::max(seconds, 0.01f);
    _impl->ApplyAvoidanceParams();
}

float NavCrowd::AvoidancePredictionTime() const {
    return _impl->PredictionTime;
}

NavAgentId NavCrowd::AddAgent(Vec3 position, const NavAgentParams& params, bool enabled) {
    Impl& impl = *_impl;
    std::uint32_t index;
    if (!impl.FreeSlots.empty()) {
        index = impl.FreeSlots.back();
        impl.FreeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(impl.Slots.size());
        impl.Slots.emplace_back();
    }
    Slot& slot = impl.Slots[index];
    const std::uint32_t generation = slot.Generation + 1 == 0 ? 1 : slot.Generation + 1;
    slot = Slot{};
    slot.Generation = generation;
    slot.Alive = true;
    slot.Params = params;
    slot.Position = position;
    slot.Enabled = enabled;
    if (enabled) impl.Attach(index);
    ++impl.Count;
    return {index, generation};
}

void NavCrowd::RemoveAgent(NavAgentId id) {
    Slot* slot = _impl->Find(id);
    if (!slot) return;
    _impl->Detach(id.Index);
    slot->Alive = false;
    slot->Enabled = false;
    _impl->FreeSlots.push_back(id.Index);
    --_impl->Count;
}

bool NavCrowd::Contains(NavAgentId id) const {
    return _impl->Find(id) != nullptr;
}

int NavCrowd::AgentCount() const {
    return _impl->Count;
}

int NavCrowd::Capacity() const {
    return _impl->Crowd->getAgentCount();
}

void NavCrowd::SetEnabled(NavAgentId id, bool enabled) {
    Slot* slot = _impl->Find(id);
    if (!slot || slot->Enabled == enabled) return;
    slot->Enabled = enabled;
    if (enabled) {
        _impl->Attach(id.Index);
    } else {
        _impl->Detach(id.Index);
    }
}

bool NavCrowd::IsEnabled(NavAgentId id) const {
    const Slot* slot = _impl->Find(id);
    return slot && slot->Enabled;
}

bool NavCrowd::IsOnMesh(NavAgentId id) const {
    const Slot* slot = _impl->Find(id);
    return slot && slot->CrowdIndex >= 0;
}

NavAgentParams NavCrowd::Params(NavAgentId id) const {
    const Slot* slot = _impl->Find(id);
    return slot ? slot->Params : NavAgentParams{};
}

void NavCrowd::SetParams(NavAgentId id, const NavAgentParams& params) {
    Slot* slot = _impl->Find(id);
    if (!slot) return;
    slot->Params = params;
    if (slot->CrowdIndex < 0) return;
    const dtCrowdAgentParams detour = ToDetour(params);
    _impl->Crowd->updateAgentParameters(slot->CrowdIndex, &detour);
    slot->AppliedSpeed = detour.maxSpeed;
}

void NavCrowd::SetSpeed(NavAgentId id, float speed) {
    NavAgentParams params = Params(id);
    params.Speed = speed;
    SetParams(id, params);
}

bool NavCrowd::SetDestination(NavAgentId id, Vec3 target) {
    return _impl->Find(id) && _impl->Aim(id.Index, target);
}

bool NavCrowd::FollowDestination(NavAgentId id, Vec3 target, float replanDistance) {
    return _impl->Find(id) && _impl->Follow(id.Index, target, std::max(replanDistance, 0.0f));
}

Vec3 NavCrowd::Destination(NavAgentId id) const {
    const Slot* slot = _impl->Find(id);
    if (!slot) return {};
    return slot->HasTarget ? slot->Target : Position(id);
}

bool NavCrowd::HasPath(NavAgentId id) const {
    const Slot* slot = _impl->Find(id);
    return slot && slot->CrowdIndex >= 0 && slot->HasTarget;
}

bool NavCrowd::IsPathPending(NavAgentId id) const {
    const Slot* slot = _impl->Find(id);
    if (!slot || slot->CrowdIndex < 0 || !slot->HasTarget) return false;
    if (slot->Queued) return true;
    const unsigned char state = _impl->AgentOf(*slot)->targetState;
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

float NavCrowd::RemainingDistance(NavAgentId id) const {
    const Slot* slot = _impl->Find(id);
    if (!slot || slot->CrowdIndex < 0 || !slot->HasTarget) return 0;
    const dtCrowdAgent& agent = *_impl->AgentOf(*slot);
    if (slot->Queued) {
        const float target[3] = {slot->Target.x, slot->Target.y, slot->Target.z};
        return Distance(agent.npos, target);
    }
    if (!IsSteering(agent.targetState)) return 0;
    const float length = _impl->PathLength(agent);
    return length <= k_ArrivedDistance ? 0 : length;
}

void NavCrowd::ClearPath(NavAgentId id) {
    if (_impl->Find(id)) _impl->Stop(id.Index);
}

Vec3 NavCrowd::Position(NavAgentId id) const {
    const Slot* slot = _impl->Find(id);
    if (!slot) return {};
    const dtCrowdAgent* agent = _impl->AgentOf(*slot);
    return agent ? ToVec3(agent->npos) : slot->Position;
}

Vec3 NavCrowd::Velocity(NavAgentId id) const {
    const Slot* slot = _impl->Find(id);
    const dtCrowdAgent* agent = slot ? _impl->AgentOf(*slot) : nullptr;
    return agent ? ToVec3(agent->vel) : Vec3{};
}

bool NavCrowd::Warp(NavAgentId id, Vec3 position) {
    Slot* slot = _impl->Find(id);
    if (!slot) return false;
    _impl->Detach(id.Index);
    slot->Position = position;
    if (slot->Enabled) _impl->Attach(id.Index);
    return slot->CrowdIndex >= 0;
}

void NavCrowd::Update(float dt) {
    if (!(dt > 0)) return;
    Impl& impl = *_impl;
    impl.Brake(dt);
    impl.Crowd->update(dt, nullptr);
    for (std::uint32_t i = 0; i < impl.Slots.size(); ++i) {
        Slot& slot = impl.Slots[i];
        const dtCrowdAgent* agent = impl.AgentOf(slot);
        if (!agent) continue;
        if (agent->state != DT_CROWDAGENT_STATE_WALKING) {
            // Detour lost the ground under the agent and will never look for it again.
            impl.Detach(i);
        } else if (slot.HasTarget && !slot.Queued &&
                   (agent->targetState == DT_CROWDAGENT_TARGET_NONE ||
                    agent->targetState == DT_CROWDAGENT_TARGET_FAILED)) {
            // Detour gave up the move (its target's ground went away, or its own re-plan failed).
            impl.Stop(i);
        }
    }
    impl.BudgetLeft = impl.IterationsPerFrame;
    impl.ServeQueue();
}

const NavMesh& NavCrowd::Mesh() const {
    return _impl->Mesh;
}

void NavCrowd::OnMeshChanged() {
    Impl& impl = *_impl;
    // The paused search holds polygons of the old mesh.
    impl.SearchActive = false;
    const dtNavMesh* detourMesh = impl.Mesh._mesh.get();
    for (std::uint32_t i = 0; i < impl.Slots.size(); ++i) {
        Slot& slot = impl.Slots[i];
        dtCrowdAgent* agent = impl.AgentOf(slot);
        if (!agent) continue;
        if (!detourMesh->isValidPolyRef(agent->corridor.getFirstPoly())) {
            const Vec3 position = ToVec3(agent->npos);
            if (!impl.Ground(position, k_ReseatTolerance, impl.Settings.AttachVerticalTolerance)) {
                impl.Detach(i);
                continue;
            }
            // Its square was replaced (a new height) or it stood on the seam of one that stays: put it on
            // the ground now under it, still moving.
            float velocity[3];
            dtVcopy(velocity, agent->vel);
            const bool hadTarget = slot.HasTarget;
            const Vec3 requested = slot.Requested;
            impl.Detach(i);
            slot.Position = position;
            impl.Attach(i);
            agent = impl.AgentOf(slot);
            if (!agent) continue;
            dtVcopy(agent->vel, velocity);
            slot.HasTarget = hadTarget;
            slot.Requested = requested;
        }
        // Walls near the agent may have turned into ways onto new ground, or the other way round.
        agent->boundary.reset();
        // Polygon refs of the destination may have changed, and new ground may lie nearer to where the
        // agent was sent than the point it was heading for.
        if (slot.HasTarget && !impl.Aim(i, slot.Requested)) impl.Stop(i);
    }
}

}  // namespace engine
