// Pointer state and event delivery, and the keys of each frame.
#include "engine/input/Input.h"

#include <SDL_keyboard.h>

#include <cctype>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/input/PointerTarget.h"
#include "engine/render/Camera.h"
#include "engine/ui/InterfacePass.h"

namespace engine {

namespace {

// The nearest enabled handler on `o` or its parents (that wants drags, if asked).
Component* FindHandler(SceneObject* o, bool forDrag) {
    // Starts at `o` itself and takes the first match in component order; a null `o` falls straight
    // through to nullptr. With `forDrag`, a handler that refuses drags is passed over, so a press
    // can belong to a child while the drag belongs to one of its parents.
    for (; o; o = o->Parent())
        for (int i = 0; i < o->ComponentCount(); ++i) {
            Component* c = o->ComponentAt(i);
            auto* h = ComponentAs<PointerHandler>(c);
            if (h && c->IsActiveAndEnabled() && (!forDrag || h->WantsDrag())) return c;
        }
    return nullptr;
}

void Deliver(const Ref<Component>& target, void (PointerHandler::*hook)(const PointerEvent&),
             const PointerEvent& e) {
    // Looked up at each delivery because an earlier hook may have disabled the target; a disabled
    // one misses even its up or end of drag. The cast below needs no check, since targets are
    // filled only from FindHandler.
    Component* c = target.Get();
    if (!c || !c->IsActiveAndEnabled()) return;
    (ComponentAs<PointerHandler>(c)->*hook)(e);
}

struct WorldPick {
    const Camera& camera;
    Vec2 screen;
    PointerTarget* best = nullptr;

    void Visit(SceneObject& o) {
        // An inactive object hides its whole subtree, so the children are not visited either.
        if (!o.ActiveInHierarchy()) return;
        for (int i = 0; i < o.ComponentCount(); ++i) {
            auto* t = ComponentAs<PointerTarget>(o.ComponentAt(i));
            // Later in scene order wins ties: it is drawn on top.
            if (t && t->IsActiveAndEnabled() && (!best || t->SortOrder >= best->SortOrder) &&
                t->ContainsScreenPoint(camera, screen))
                best = t;
        }
        // Children come after their parent's own components, so at equal SortOrder a child beats
        // its parent. `best` carries over between calls: hits with orders 0, 5, 5, 3 end on the
        // second 5.
        for (int i = 0; i < o.ChildCount(); ++i) Visit(*o.Child(i));
    }
};

}  // namespace

Input::Input(Engine& engine) : _engine(engine), _previous(engine._input) {
    engine._input = this;
    engine._pointer = this;
    engine.AddSystem(FramePhase::Input, this, [this] { Dispatch(); });
    engine.GetReport().SetStateProvider("pointer", [this](nlohmann::json& state) {
        // Thousandths of a pixel: enough to place the pointer, and reads as 200 rather than 200.0000152.
        auto pixels = [](float v) { return std::round(static_cast<double>(v) * 1000) / 1000; };
        state["pointer"] = {{"x", pixels(_position.x)}, {"y", pixels(_position.y)}, {"held", _held}};
    });
}

Input::~Input() {
    _engine.GetReport().RemoveStateProvider("pointer");
    if (_engine._input == this) {
        _engine._input = _previous;
        _engine._pointer = _previous;
    }
}

void Input::Queue(Phase phase, Vec2 position, bool fromTouch) {
    _queue.push_back({phase, position, fromTouch});
}

Input::Key Input::KeyFromName(const std::string& name) {
    // SDL reads an empty name as no key, and a lone character as that character's key.
    return name.empty() ? SDLK_UNKNOWN : static_cast<Key>(SDL_GetKeyFromName(name.c_str()));
}

std::string Input::KeyName(Key key) {
    return key == SDLK_UNKNOWN ? "" : SDL_GetKeyName(static_cast<SDL_Keycode>(key));
}

bool Input::ParseChord(const std::string& name, Key& key, int& modifiers) {
    modifiers = NoModifiers;
    std::string rest = name;
    auto strip = [&rest](const char* prefix, int bit, int& mods) {
        std::string p = prefix;
        // The name must be longer than the prefix, so a bare "Shift+" is left whole rather than
        // stripped to an empty key name.
        if (rest.size() <= p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(rest[i])) != p[i]) return false;
        rest = rest.substr(p.size());
        mods |= bit;
        return true;
    };
    // Takes prefixes in either order. "Alt+Shift+Tab" loses "Alt+" in the first round and "Shift+"
    // in the second, leaving "Tab" with modifiers 2 | 1 = 3.
    while (strip("shift+", Shift, modifiers) || strip("alt+", Alt, modifiers)) {
    }
    key = KeyFromName(rest);
    // On false `modifiers` may already hold stripped prefixes, so callers should use the outputs
    // only on true.
    return key != SDLK_UNKNOWN;
}

void Input::QueueKey(Key key, int modifiers) {
    // An unknown key would otherwise use up a frame's single press for nothing.
    if (key != SDLK_UNKNOWN) _keyQueue.push_back({key, modifiers});
}

bool Input::KeyPressedThisFrame(Key key, int modifiers) const {
    if (!_keyThisFrame) return false;
    const KeyPress& k = *_keyThisFrame;
    // Only Alt is strict. An extra Shift still matches, so Shift+Tab also answers true to a plain
    // Tab; a reader that tells them apart must ask for Shift+Tab first.
    bool altOk = (modifiers & Alt) || !(k.modifiers & Alt);
    return k.key == key && (k.modifiers & modifiers) == modifiers && altOk;
}

Component* Input::PressedHandler() const {
    // Release clears `_held` before calling any hook, so this is already null during OnPointerUp
    // and OnPointerClick.
    return _held ? _pressHandler.Get() : nullptr;
}

Component* Input::HoveredHandler() {
    long frame = _engine.GetTime().FrameCount();
    // The first call in a frame fixes the answer for the rest of it, even if the pointer state
    // changes afterwards.
    if (_hoverFrame != frame) {
        _hoverFrame = frame;
        SceneObject* under = _mouseSeen && !_held && !_touch ? RaycastInterface(_engine, _position) : nullptr;
        _hover = Ref<Component>(FindHandler(under, false));
    }
    return _hover.Get();
}

SceneObject* Input::Pick(Vec2 screen) const {
    if (SceneObject* ui = RaycastInterface(_engine, screen)) return ui;
    const Camera* camera = _engine.MainCamera();
    if (!camera) return nullptr;
    WorldPick pick{*camera, screen};
    // The active scene is visited last, so its targets win ties against those of the persistent
    // scene.
    for (Scene* scene : {&_engine.PersistentScene(), &_engine.ActiveScene()})
        for (int i = 0; i < scene->RootCount(); ++i) pick.Visit(*scene->Root(i));
    return pick.best ? &pick.best->Object() : nullptr;
}

void Input::Dispatch() {
    _pressed = false;
    _released = false;
    // One press a frame: readers ask about keys one at a time, so two presses in one frame would
    // count once, or in the order the reader happens to ask rather than the order typed.
    _keyThisFrame.reset();
    if (!_keyQueue.empty()) {
        _keyThisFrame = _keyQueue.front();
        _keyQueue.pop_front();
    }
    _windowLeft = _windowLeftQueued;
    _windowLeftQueued = false;
    // Handlers may queue more (a test, a tool); those wait for the next frame.
    std::vector<Queued> batch;
    // Swapping also keeps the loop below valid: a handler that queues an event grows `_queue`, not
    // the vector being walked.
    batch.swap(_queue);
    if (_takenListener) AnnounceTaken(batch);
    for (const Queued& q : batch) Handle(q);
}

void Input::AnnounceTaken(const std::vector<Queued>& batch) const {
    if (_keyThisFrame) {
        Taken t;
        t.What = Taken::Kind::Key;
        t.KeyCode = _keyThisFrame->key;
        t.Modifiers = _keyThisFrame->modifiers;
        _takenListener(t);
    }
    if (_windowLeft) {
        Taken t;
        t.What = Taken::Kind::WindowLeft;
        _takenListener(t);
    }
    for (const Queued& q : batch) {
        Taken t;
        t.PointerPhase = q.phase;
        t.Position = q.position;
        t.FromTouch = q.touch;
        _takenListener(t);
    }
}

// Moves `_lastPosition` on, so call it once per handled event; a second call for the same position
// would give a zero Delta.
PointerEvent Input::MakeEvent(Vec2 position) {
    PointerEvent e;
    e.Position = position;
    e.PressPosition = _pressPosition;
    e.Delta = position - _lastPosition;
    e.FromTouch = _touch;
    _lastPosition = position;
    return e;
}

void Input::Handle(const Queued& q) {
    if (!q.touch) _mouseSeen = true;
    if (q.phase == Phase::Down) {
        // Ignoring a second press keeps the first one's handlers paired with their release.
        if (_held) return;
        _held = true;
        _pressed = true;
        _touch = q.touch;
        _dragging = false;
        // All three are set together so that the press event has a zero Delta.
        _position = _lastPosition = _pressPosition = q.position;
        SceneObject* hit = Pick(q.position);
        _pressHandler = Ref<Component>(FindHandler(hit, false));
        _dragHandler = Ref<Component>(FindHandler(hit, true));
        Deliver(_pressHandler, &PointerHandler::OnPointerDown, MakeEvent(q.position));
        return;
    }
    if (_held && q.touch != _touch) return;
    if (q.phase == Phase::Move) {
        _position = q.position;
        // With nothing held, a move only updates state; no handler is called.
        if (!_held) {
            _touch = q.touch;
            _lastPosition = q.position;
            _touch = q.touch;
            return;
        }
        PointerEvent e = MakeEvent(q.position);
        Vec2 moved = q.position - _pressPosition;
        // Distance is measured from the press, not the last event, so small steps add up: 3 across
        // and 4 down counts as 5. Once begun, a drag continues even if the pointer returns to its
        // start.
        if (!_dragging && _dragHandler && std::hypot(moved.x, moved.y) >= PointerHandler::k_DragThreshold) {
            _dragging = true;
            Deliver(_dragHandler, &PointerHandler::OnBeginDrag, e);
        }
        if (_dragging) Deliver(_dragHandler, &PointerHandler::OnDrag, e);
        return;
    }
    if (!_held) return;
    // A release away from the last move is a move first, so a drag ends where the pointer let go.
    if (q.position != _lastPosition) Handle({Phase::Move, q.position, q.touch});
    // A cancel ends the press and any drag just as a release does, but can't click.
    Release(q.position, q.phase == Phase::Up);
}

void Input::Release(Vec2 position, bool click) {
    _held = false;
    _released = true;
    _position = position;
    PointerEvent e = MakeEvent(position);
    Deliver(_pressHandler, &PointerHandler::OnPointerUp, e);
    if (_dragging) Deliver(_dragHandler, &PointerHandler::OnEndDrag, e);
    // A drag taken by another handler, such as a parent, doesn't rule out the click; one taken by
    // the pressed handler does.
    bool pressTookDrag = _dragging && _dragHandler == _pressHandler;
    // Picks again at the release point, after the up and end-drag hooks have run, so whatever they
    // moved or hid counts. Letting go over a different handler gives no click.
    if (click && _pressHandler && !pressTookDrag && FindHandler(Pick(position), false) == _pressHandler.Get())
        Deliver(_pressHandler, &PointerHandler::OnPointerClick, e);
    _pressHandler.Reset();
    _dragHandler.Reset();
    _dragging = false;
}

}  // namespace engine
