// The pointer: its state in the current frame, and delivery of presses, drags and clicks to handlers;
// and the keys pressed in the current frame.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/PointerHandler.h"
#include "engine/Ref.h"

namespace engine {

class Component;
class Engine;
class SceneObject;

// One primary pointer: the left mouse button or the first finger down. Presses, moves and releases
// are queued (by the window, or by a script for headless runs, through the same calls) and handled in
// the input phase of the next frame, before any frame hook: the state below changes there, and the
// pointer handlers are called there (see PointerHandler). Positions are logical screen pixels.
class Input : public Tracked, public PointerState {
public:
    enum class Phase { Down, Move, Up, Cancel };

    // Handles `engine`'s input phase from now on, is its GetInput() while it lives (the newest of its
    // inputs), and adds "pointer" {x, y, held} to its report's state. `engine` must outlive it.
    explicit Input(Engine& engine);
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Queues a press, a move or a release at `position`. A press while the pointer is already down,
    // and moves or releases from the other kind of device than the one pressing, are ignored.
    void Queue(Phase phase, Vec2 position, bool fromTouch = false);
    // Queues letting go of the pointer where it is, with no click (the window lost focus).
    void QueueCancel() { Queue(Phase::Cancel, _lastPosition, _touch); }
    void PointerDown(Vec2 position) { Queue(Phase::Down, position); }
    void PointerMove(Vec2 position) { Queue(Phase::Move, position); }
    void PointerUp(Vec2 position) { Queue(Phase::Up, position); }

    // The primary button went down in this frame.
    bool PressedThisFrame() const { return _pressed; }
    // The primary button is down (after this frame's events).
    bool Held() const { return _held; }
    // The primary button came up in this frame.
    bool ReleasedThisFrame() const { return _released; }
    Vec2 PointerPosition() const { return _position; }
    // The last press or move came from a finger (a finger has no hover: the pointer is where it lifted).
    bool FromTouch() const { return _touch; }

    // A key: an SDL keycode (SDL_Keycode). Keys are named as SDL names them ("Escape", "F", "Tab").
    using Key = int32_t;
    // The key called `name` (SDL's names, any case), or 0 if there is none. Needs no display.
    static Key KeyFromName(const std::string& name);
    // SDL's name of `key` ("" for 0).
    static std::string KeyName(Key key);
    // Modifier keys held with a press, as a bit set.
    enum Modifier : int { NoModifiers = 0, Shift = 1, Alt = 2 };
    // A key with its modifiers from a name such as "Escape", "Shift+Tab" or "Alt+Return" (SDL's key
    // names, any case, after any of the prefixes "Shift+" and "Alt+"). False if the key has no name.
    static bool ParseChord(const std::string& name, Key& key, int& modifiers);
    // Queues a key press (the window's keys and a script's "key" actions, through the same call). Presses
    // count one a frame, in the order they were queued: the first in the input phase of the next frame,
    // each later one in the frame after the one before. So none is lost however quickly they come, and
    // a reader of one frame never sees two presses whose order it cannot tell.
    void QueueKey(Key key, int modifiers = NoModifiers);
    // This frame's press (if any) is `key` with at least `modifiers` held, and without Alt unless Alt is
    // asked for (Alt+Return is not Return). True in exactly one frame for each queued press.
    bool KeyPressedThisFrame(Key key, int modifiers = NoModifiers) const;

    // Queues the window's losing the player: focus gone, minimised or hidden. Counts in the next frame.
    void QueueWindowLeft() { _windowLeftQueued = true; }
    // The window lost focus, or was minimised or hidden, before this frame.
    bool WindowLeftThisFrame() const { return _windowLeft; }

    // One thing the input phase of a frame took, as it was queued: a pointer event (its phase, where and
    // from which device, ignored or not), a key press, or the window left behind.
    struct Taken {
        enum class Kind { Pointer, Key, WindowLeft };
        Kind What = Kind::Pointer;
        Phase PointerPhase = Phase::Move;
        Vec2 Position;
        bool FromTouch = false;
        Key KeyCode = 0;
        int Modifiers = NoModifiers;
    };
    // Called in each frame's input phase, before anything is handled, once for each thing the frame
    // takes, in the order it was queued within its kind: what a recording of the run keeps. Empty: none.
    void SetTakenListener(std::function<void(const Taken&)> listener) {
        _takenListener = std::move(listener);
    }

    // The handler the pointer pressed and still holds down, or null.
    Component* PressedHandler() const override;
    // The nearest pointer handler of the interface element under a mouse that is not pressed, or null
    // (touch has no hover; nor has a mouse that never moved). Worked out once per frame, when asked.
    Component* HoveredHandler() override;

    // The object that catches a press at `screen`: the topmost interface element, else the world
    // PointerTarget under it through the main camera; null if none.
    SceneObject* Pick(Vec2 screen) const;

private:
    struct Queued {
        Phase phase;
        Vec2 position;
        bool touch;
    };
    void Dispatch();
    // Hands the listener what this frame takes: its keys, the window left, then `batch`.
    void AnnounceTaken(const std::vector<Queued>& batch) const;
    void Handle(const Queued& q);
    void Release(Vec2 position, bool click);
    PointerEvent MakeEvent(Vec2 position);

    Engine& _engine;
    std::vector<Queued> _queue;
    struct KeyPress {
        Key key;
        int modifiers;
    };
    std::deque<KeyPress> _keyQueue;
    std::optional<KeyPress> _keyThisFrame;
    bool _windowLeftQueued = false;
    bool _windowLeft = false;
    bool _mouseSeen = false;  // a mouse (not a finger) has moved or pressed
    long _hoverFrame = -1;
    Ref<Component> _hover;
    bool _pressed = false;
    bool _released = false;
    bool _held = false;
    bool _touch = false;
    bool _dragging = false;
    Vec2 _position;
    Vec2 _lastPosition;
    Vec2 _pressPosition;
    Ref<Component> _pressHandler;
    Ref<Component> _dragHandler;
    Input* _previous = nullptr;
    std::function<void(const Taken&)> _takenListener;
};

}  // namespace engine
