// Navigation agent component over the active surface's crowd.
#include "engine/NavAgent.h"

#include "engine/NavMeshSurface.h"
#include "engine/SceneObject.h"

namespace engine {

namespace {
// Distance in world units below which an object counts as not moved by hand; compared squared, to
// spare a square root.
constexpr float k_Moved = 1e-5f;
}

NavAgent::NavAgent() = default;
NavAgent::~NavAgent() = default;

NavCrowd* NavAgent::Crowd() const {
    NavMeshSurface* s = _surface.Get();
    return s ? s->Crowd() : nullptr;
}

// False when the surface is gone, has no crowd yet, or its crowd no longer holds this id. The
// other methods test this before they use Crowd().
bool NavAgent::Bound() const {
    NavCrowd* c = Crowd();
    return c && c->Contains(_id);
}

// On the same surface the existing agent is moved to the object and switched on again. Otherwise
// it leaves its old crowd and joins the active one. Without a built surface it stays unbound, and
// SetDestination or FollowDestination tries again.
void NavAgent::Bind() {
    NavMeshSurface* active = NavMeshSurface::Active();
    if (Bound() && _surface.Get() == active) {
        Crowd()->Warp(_id, Object().Position());
        Crowd()->SetEnabled(_id, true);
    } else {
        Unbind();
        if (!active || !active->Crowd()) return;
        _surface = active;
        _id = active->Crowd()->AddAgent(Object().Position(), _params, true);
        active->Register(*this);
    }
    // Later hand moves of the object are measured from here.
    _lastWritten = Object().Position();
    _haveWritten = true;
}

void NavAgent::Unbind() {
    // The agent is removed before _surface is cleared, because Crowd() is reached through it.
    if (Bound()) Crowd()->RemoveAgent(_id);
    _id = {};
    _surface.Reset();
}

void NavAgent::OnEnable() {
    Bind();
}

void NavAgent::OnDisable() {
    // The agent stays in the crowd while switched off, so that Bind can reuse its id.
    if (Bound()) Crowd()->SetEnabled(_id, false);
}

void NavAgent::OnDestroy() {
    Unbind();
}

void NavAgent::SetSpeed(float speed) {
    // Kept in _params as well, so a value set while unbound reaches the crowd through AddAgent.
    _params.Speed = speed;
    if (Bound()) Crowd()->SetSpeed(_id, speed);
}
void NavAgent::SetAcceleration(float a) {
    _params.Acceleration = a;
    if (Bound()) Crowd()->SetParams(_id, _params);
}
void NavAgent::SetRadius(float r) {
    _params.Radius = r;
    if (Bound()) Crowd()->SetParams(_id, _params);
}
void NavAgent::SetStoppingDistance(float d) {
    _params.StoppingDistance = d;
    if (Bound()) Crowd()->SetParams(_id, _params);
}
void NavAgent::SetObstacleAvoidance(AvoidanceQuality q) {
    _params.Quality = q;
    if (Bound()) Crowd()->SetParams(_id, _params);
}

bool NavAgent::SetDestination(Vec3 target) {
    if (!IsActiveAndEnabled()) return false;
    // A surface that appeared after this agent was switched on (the map loads after the troops' pool).
    if (!Bound()) Bind();
    return Bound() && Crowd()->SetDestination(_id, target);
}

bool NavAgent::FollowDestination(Vec3 target) {
    if (!IsActiveAndEnabled()) return false;
    if (!Bound()) Bind();
    return Bound() && Crowd()->FollowDestination(_id, target, k_ReplanDistance);
}

Vec3 NavAgent::Destination() const {
    return Bound() ? Crowd()->Destination(_id) : Object().Position();
}
float NavAgent::RemainingDistance() const {
    return Bound() ? Crowd()->RemainingDistance(_id) : 0.0f;
}
bool NavAgent::PathPending() const {
    return Bound() && Crowd()->IsPathPending(_id);
}
Vec3 NavAgent::Velocity() const {
    return Bound() ? Crowd()->Velocity(_id) : Vec3{};
}

bool NavAgent::IsOnNavMesh() const {
    if (!IsActiveAndEnabled()) return false;
    return Bound() && Crowd()->IsEnabled(_id) && Crowd()->IsOnMesh(_id);
}

void NavAgent::ResetPath() {
    if (Bound()) Crowd()->ClearPath(_id);
}

void NavAgent::SyncFromObject() {
    if (!IsActiveAndEnabled() || !Bound() || !Crowd()->IsEnabled(_id)) return;
    Vec3 p = Object().Position();
    // Without this test, each step would warp the agent to where FollowAgent had just put its
    // object.
    if (_haveWritten && (p - _lastWritten).SqrMagnitude() > k_Moved * k_Moved) Crowd()->Warp(_id, p);
}

void NavAgent::FollowAgent() {
    // An agent off the mesh leaves its object where it stands.
    if (!IsActiveAndEnabled() || !Bound() || !Crowd()->IsEnabled(_id) || !Crowd()->IsOnMesh(_id)) return;
    Vec3 p = Crowd()->Position(_id);
    Object().SetPosition(p);
    // Read back rather than copied from `p`, so rounding inside the object's transform is not
    // taken for a hand move.
    _lastWritten = Object().Position();
    _haveWritten = true;
}

}  // namespace engine
