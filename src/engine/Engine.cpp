// The frame loop and object/scene management.
#include "engine/Engine.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/RunContext.h"
#include "engine/Settings.h"
#include "engine/render/Camera.h"

namespace engine {

namespace {
Engine* s_current = nullptr;
}

Engine::Engine(Options options)
    : _seed(options.Seed),
      _random(options.Seed),
      _tasks(std::make_unique<TaskScheduler>()),
      _tweens(std::make_unique<TweenService>(_random)),
      _settings(std::make_unique<Settings>(
          !options.SettingsFile.empty() ? Settings::AtFile(options.SettingsFile)
          : options.SettingsInMemory
              ? Settings::InMemory()
              : Settings(options.SettingsDirectory.empty() ? Settings::DefaultDirectory()
                                                           : options.SettingsDirectory))),
      _assets(std::make_unique<Assets>(options.AssetsRoot)),
      _persistent(std::make_unique<Scene>("Persistent", this)),
      _active(std::make_unique<Scene>("", this)),
      _previous(s_current) {
    s_current = this;
    _audio = std::make_unique<AudioService>(*_assets);
    _report.SetClock([this] { return std::pair<double, long>{_time.RealTime(), _time.FrameCount()}; });
}

Engine::~Engine() {
    // Scenes go first: their components' destroy hooks may still use the services.
    _active->Clear();
    _persistent->Clear();
    _active.reset();
    _persistent.reset();
    _tweens->Clear();
    _tasks->Clear();
    _calls.Clear();
    _audio.reset();
    // Last: everything above may still have read it.
    _runContext.reset();
    if (s_current == this) s_current = _previous;
}

Engine* Engine::Current() {
    return s_current;
}

void Engine::SetRunContext(std::unique_ptr<RunContext> context) {
    _runContext = std::move(context);
}

// ---- the main camera

Camera* Engine::MainCamera() {
    if (Camera* c = _mainCamera.Get(); c && c->IsActiveAndEnabled()) return c;
    std::erase_if(_enabledCameras, [](const Ref<Camera>& r) { return !r; });
    for (const auto& r : _enabledCameras)
        if (r->IsActiveAndEnabled()) return r.Get();
    return nullptr;
}

void Engine::SetMainCamera(Camera* camera) {
    _mainCamera = Ref<Camera>(camera);
}

// ---- objects

SceneObject& Engine::CreateObject(std::string name) {
    auto obj = std::make_unique<SceneObject>(std::move(name));
    SceneObject& ref = *obj;
    _active->AddRoot(std::move(obj));
    return ref;
}

namespace {
std::unique_ptr<SceneObject> Build(const Prefab& prefab) {
    auto obj = std::make_unique<SceneObject>(prefab.Name);
    obj->SetLocalPosition(prefab.Position);
    obj->SetLocalRotation(prefab.Rotation);
    obj->SetLocalScale(prefab.Scale);
    obj->SetActive(prefab.Active);
    // Detached from any scene while it is built, so no hook runs yet.
    if (prefab.Build) prefab.Build(*obj);
    return obj;
}
}  // namespace

SceneObject& Engine::Instantiate(const Prefab& prefab) {
    auto obj = Build(prefab);
    SceneObject& ref = *obj;
    _active->AddRoot(std::move(obj));
    return ref;
}

SceneObject& Engine::Instantiate(const Prefab& prefab, Vec3 position) {
    auto obj = Build(prefab);
    obj->SetLocalPosition(position);
    SceneObject& ref = *obj;
    _active->AddRoot(std::move(obj));
    return ref;
}

SceneObject& Engine::Instantiate(const Prefab& prefab, SceneObject& parent) {
    auto obj = Build(prefab);
    SceneObject& ref = *obj;
    parent.AdoptChild(std::move(obj));
    return ref;
}

void Engine::QueueDestroy(SceneObject* object) {
    _destroyQueue.push_back(Ref<SceneObject>(object));
    // Leaving the scene's activity now keeps a destroyed object from taking part in the rest of the frame.
    object->RefreshActive();
}

void Engine::MakePersistent(SceneObject& root) {
    if (root.GetScene() == _persistent.get()) return;
    std::unique_ptr<SceneObject> owned;
    if (root.GetScene()) owned = root.GetScene()->RemoveRoot(&root);
    if (!owned) return;
    _persistent->AddRoot(std::move(owned));
}

void Engine::FlushDestroyed() {
    // Destroy hooks may destroy more objects; keep going until the queue stays empty.
    while (!_destroyQueue.empty()) {
        std::vector<Ref<SceneObject>> batch;
        batch.swap(_destroyQueue);
        for (auto& ref : batch) {
            SceneObject* obj = ref.Get();
            if (!obj) continue;  // already gone with a destroyed parent
            obj->RunDestroyHooks();
            std::unique_ptr<SceneObject> owned = obj->DetachFromOwner();
            owned.reset();
        }
    }
}

// ---- scenes

void Engine::RegisterScene(const std::string& name, std::function<void(Engine&)> build) {
    _sceneBuilders[name] = std::move(build);
}

bool Engine::LoadScene(const std::string& name) {
    if (!HasScene(name)) return false;
    if (_inFrame) {
        _pendingScene = name;
    } else {
        SwitchScene(name);
    }
    return true;
}

void Engine::SwitchScene(const std::string& name) {
    _active->Clear();
    FlushDestroyed();
    _active = std::make_unique<Scene>(name, this);
    _report.LogEvent("scene", {{"name", name}});
    _sceneBuilders[name](*this);
    // Listeners added by the new scene's own objects hear about it too, as a scene-changed hook should.
    std::erase_if(_sceneListeners, [](const SceneListener& l) { return l.owned && !l.owner; });
    auto listeners = _sceneListeners;
    for (auto& l : listeners)
        if (!l.owned || l.owner) l.fn(name);
}

void Engine::OnSceneChanged(const Tracked* owner, std::function<void(const std::string&)> fn) {
    _sceneListeners.push_back({Ref<Tracked>(owner), owner != nullptr, std::move(fn)});
}

// ---- the frame

void Engine::AddSystem(FramePhase phase, const Tracked* owner, std::function<void()> fn) {
    _systems.push_back({phase, Ref<Tracked>(owner), owner != nullptr, std::move(fn)});
}

void Engine::RunSystems(FramePhase phase) {
    std::erase_if(_systems, [](const System& s) { return s.owned && !s.owner; });
    size_t count = _systems.size();
    for (size_t i = 0; i < count; ++i) {
        if (_systems[i].phase != phase) continue;
        auto fn = _systems[i].fn;  // a system may add systems
        fn();
    }
}

void Engine::CollectComponents(SceneObject& object) {
    if (!object.ActiveInHierarchy()) return;
    // The object is active, so each component's own state is all that is left to ask. A started one
    // whose class has neither frame hook would only be called to do nothing: most of a scene's objects
    // are pictures and colliders.
    for (auto& c : object._components)
        if (c->_enabled && !c->_destroyed && (!c->_started || !c->_noFrameHook || !c->_noLateFrameHook))
            _frameComponents.push_back(c.get());
    for (auto& child : object._children) CollectComponents(*child);
}

// One frame, in this order:
//  1. the clock advances one fixed step;
//  2. input: pointer and button events reach their handlers before any behaviour looks at them;
//  3. first-frame hooks, then frame hooks, for the components active when the frame began (persistent
//     scene first, then the loaded scene, depth-first in scene order); a component added during the
//     frame joins on the next one;
//  4. engine work after the frame hooks (navigation steps agents towards what the hooks asked);
//  5. asynchronous asset loads from earlier frames complete, then timed tasks resume, so a task that
//     waited for a load sees it in the same frame;
//  6. delayed calls; 7. tweens, so they show this frame's values after every state change;
//  8. late-frame hooks, which see the results of all of the above;
//  9. overlap checks, on final positions; 10. drawing;
// 11. deferred destruction, then a pending scene load.
void Engine::Frame() {
    _inFrame = true;
    _time.BeginFrame();
    long frame = _time.FrameCount();
    // A held clock (a pause menu) keeps delayed calls and real-time waits where they are.
    _tasks->SetClock(_time.PlayTime(), _time.GameTime(), frame);
    _calls.SetNow(_time.PlayTime());
    _assets->SetFrame(frame);
    _audio->SetClock(_time.RealTime());

    RunSystems(FramePhase::Input);

    // Most frames add, move, switch and destroy nothing: the list from the frame before still holds.
    if (_collectedVersion != SceneObject::StructureVersion()) {
        _frameComponents.clear();
        for (int i = 0; i < _persistent->RootCount(); ++i) CollectComponents(*_persistent->Root(i));
        for (int i = 0; i < _active->RootCount(); ++i) CollectComponents(*_active->Root(i));
        _collectedVersion = SceneObject::StructureVersion();
    }

    // Index loops throughout: the snapshot itself never changes during the frame.
    for (size_t i = 0; i < _frameComponents.size(); ++i) {
        Component* c = _frameComponents[i];
        if (!c->_started && c->IsActiveAndEnabled()) {
            c->_started = true;
            c->OnFirstFrame();
        }
    }
    for (size_t i = 0; i < _frameComponents.size(); ++i) {
        Component* c = _frameComponents[i];
        if (c->_started && !c->_noFrameHook && c->IsActiveAndEnabled()) c->OnFrame();
    }

    RunSystems(FramePhase::AfterFrameHooks);
    _assets->CompletePending();
    _tasks->Run();
    _calls.Run();
    _tweens->Update(_time.DeltaTime(), _time.UnscaledDeltaTime());

    for (size_t i = 0; i < _frameComponents.size(); ++i) {
        Component* c = _frameComponents[i];
        if (c->_started && !c->_noLateFrameHook && c->IsActiveAndEnabled()) c->OnLateFrame();
    }

    _physics.Step();
    RunSystems(FramePhase::Physics);
    RunSystems(FramePhase::Draw);

    // Kept for the next frame as CollectComponents would gather it then, if nothing changed; those
    // started this frame with no frame hook drop out.
    if (_collectedVersion == SceneObject::StructureVersion())
        std::erase_if(_frameComponents, [](const Component* c) {
            return c->_started && c->_noFrameHook && c->_noLateFrameHook;
        });
    else
        _frameComponents.clear();
    FlushDestroyed();
    if (!_pendingScene.empty()) {
        std::string name;
        name.swap(_pendingScene);
        SwitchScene(name);
    }
    _time.EndFrame();
    _inFrame = false;
}

nlohmann::json Engine::StateSnapshot() const {
    nlohmann::json state = nlohmann::json::object();
    state["t"] = ReportTime(_time.RealTime());
    state["gameTime"] = ReportTime(_time.GameTime());
    state["frame"] = _time.FrameCount();
    state["scene"] = _active->Name();
    _report.FillState(state);
    return state;
}

}  // namespace engine
