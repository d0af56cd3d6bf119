// The engine: owns the scenes and the services, and runs one frame at a time in a fixed order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/AudioService.h"
#include "engine/DelayedCalls.h"
#include "engine/Physics.h"
#include "engine/Prefab.h"
#include "engine/Random.h"
#include "engine/Report.h"
#include "engine/Scene.h"
#include "engine/Tasks.h"
#include "engine/Time.h"
#include "engine/TweenService.h"

namespace engine {

class Camera;
class Input;
class PointerState;
class RunContext;
class Settings;

// Engine-level work that is not a component, run at a fixed place in the frame (see Frame()).
enum class FramePhase { Input, AfterFrameHooks, Physics, Draw };

class Engine {
public:
    struct Options {
        uint64_t Seed = 1;
        std::filesystem::path AssetsRoot;
        std::filesystem::path SettingsDirectory;  // empty: Settings::DefaultDirectory()
        std::filesystem::path SettingsFile;       // set: this file, in place of the folder's
        bool SettingsInMemory = false;            // fresh settings, nothing read or written
    };

    explicit Engine(Options options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this run (the most recently constructed one still alive). Only for code with no
    // object at hand: a component reaches its own engine with GetEngine() (object, scene, engine).
    static Engine* Current();

    Time& GetTime() { return _time; }
    TaskScheduler& Tasks() { return *_tasks; }
    DelayedCalls& Calls() { return _calls; }
    TweenService& Tweens() { return *_tweens; }
    Random& Rng() { return _random; }
    Settings& GetSettings() { return *_settings; }
    Assets& GetAssets() { return *_assets; }
    Report& GetReport() { return _report; }
    AudioService& Audio() { return *_audio; }
    Physics& GetPhysics() { return _physics; }
    uint64_t Seed() const { return _seed; }
    // The input that handles this engine's input phase (the newest made on it that still lives), or
    // null: a run with no pointer, or a test that made none.
    Input* GetInput() const { return _input; }
    // The same input as the interface sees it (the interface lives below the input), or null.
    PointerState* GetPointer() const { return _pointer; }

    // ---- the main camera
    // The camera this engine draws and picks through: the one set with SetMainCamera while it is enabled
    // and active, else the first of its cameras that became enabled and still is; null if there is none.
    Camera* MainCamera();
    // Makes `camera` the main camera (null: back to the first enabled one).
    void SetMainCamera(Camera* camera);

    // ---- the interface
    // Called on every click of every interactable button of this engine, before its listeners (the
    // game's click sound). Empty: nothing.
    void SetOnAnyClick(std::function<void()> fn) { _onAnyClick = std::move(fn); }
    const std::function<void()>& OnAnyClick() const { return _onAnyClick; }

    // ---- the program's own state for the run
    // The program's context (see RunContext), or null before it sets one.
    RunContext* GetRunContext() const { return _runContext.get(); }
    // Hands the engine the program's context; a context set before is destroyed.
    void SetRunContext(std::unique_ptr<RunContext> context);

    // ---- objects
    // A new empty object at the root of the loaded scene.
    SceneObject& CreateObject(std::string name);
    // Clones a prefab at the root of the loaded scene, at its own transform or at `position`.
    SceneObject& Instantiate(const Prefab& prefab);
    SceneObject& Instantiate(const Prefab& prefab, Vec3 position);
    // Clones a prefab under `parent`; the prefab's transform becomes the clone's local transform.
    SceneObject& Instantiate(const Prefab& prefab, SceneObject& parent);

    // ---- scenes
    // Registers how to build a scene: `build` creates its objects in the freshly loaded scene.
    void RegisterScene(const std::string& name, std::function<void(Engine&)> build);
    bool HasScene(const std::string& name) const { return _sceneBuilders.count(name) != 0; }
    // Replaces the loaded scene at the end of this frame (at once when called outside a frame).
    // Persistent objects stay. Returns false, changing nothing, for an unregistered name.
    bool LoadScene(const std::string& name);
    Scene& ActiveScene() { return *_active; }
    Scene& PersistentScene() { return *_persistent; }
    // Calls `fn(sceneName)` each time a newly loaded scene has become active, while `owner` lives.
    void OnSceneChanged(const Tracked* owner, std::function<void(const std::string&)> fn);

    // ---- conveniences over the services
    TaskHandle StartTask(const SceneObject& owner, Task task) {
        return _tasks->Start(&owner, std::move(task));
    }
    uint64_t Delay(const Tracked* owner, float seconds, std::function<void()> fn) {
        return _calls.Schedule(owner, seconds, std::move(fn));
    }

    // ---- the frame
    // Runs engine-level work at `phase`, in the order added, while `owner` (may be null) lives.
    void AddSystem(FramePhase phase, const Tracked* owner, std::function<void()> fn);
    // Runs one whole frame of one fixed step.
    void Frame();
    bool InFrame() const { return _inFrame; }
    // Asks the program to end after this frame (a menu's Quit); the main loop looks between frames.
    // While the picture is held the renderer paints nothing new and the screen (and any capture) keeps
    // the last picture: a scene still being put together is never shown. Whoever holds it lets go.
    void HoldPicture(bool held) { _pictureHeld = held; }
    bool PictureHeld() const { return _pictureHeld; }
    void RequestQuit() { _quitRequested = true; }
    bool QuitRequested() const { return _quitRequested; }

    // The report's base state: "t", "gameTime", "frame", "scene", plus every provider's fields.
    nlohmann::json StateSnapshot() const;

private:
    friend class SceneObject;
    friend class Input;   // attaches itself while it lives
    friend class Camera;  // lists itself while it is enabled
    void QueueDestroy(SceneObject* object);
    void MakePersistent(SceneObject& root);
    void CollectComponents(SceneObject& object);
    void FlushDestroyed();
    void SwitchScene(const std::string& name);
    void RunSystems(FramePhase phase);

    struct System {
        FramePhase phase;
        Ref<Tracked> owner;
        bool owned;
        std::function<void()> fn;
    };
    struct SceneListener {
        Ref<Tracked> owner;
        bool owned;
        std::function<void(const std::string&)> fn;
    };

    uint64_t _seed;
    Time _time;
    Random _random;
    std::unique_ptr<TaskScheduler> _tasks;
    DelayedCalls _calls;
    std::unique_ptr<TweenService> _tweens;
    std::unique_ptr<Settings> _settings;
    std::unique_ptr<Assets> _assets;
    std::unique_ptr<AudioService> _audio;
    Report _report;
    Physics _physics;

    std::unique_ptr<Scene> _persistent;
    std::unique_ptr<Scene> _active;
    std::map<std::string, std::function<void(Engine&)>> _sceneBuilders;
    std::string _pendingScene;
    std::vector<SceneListener> _sceneListeners;
    std::vector<System> _systems;
    std::vector<Ref<SceneObject>> _destroyQueue;
    // The frame's snapshot, kept from one frame to the next while SceneObject::StructureVersion() stays
    // at _collectedVersion (what CollectComponents would gather again); its pointers are valid only then.
    std::vector<Component*> _frameComponents;
    uint64_t _collectedVersion = ~uint64_t{0};
    bool _inFrame = false;
    bool _quitRequested = false;
    bool _pictureHeld = false;
    Input* _input = nullptr;
    PointerState* _pointer = nullptr;
    Ref<Camera> _mainCamera;
    std::vector<Ref<Camera>> _enabledCameras;  // in the order they became enabled
    std::function<void()> _onAnyClick;
    std::unique_ptr<RunContext> _runContext;
    Engine* _previous = nullptr;
};

}  // namespace engine
