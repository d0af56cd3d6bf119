// Pointer input: per-frame state, button clicks, drags of world objects, picking order and touch.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/PointerTarget.h"
#include "engine/input/SdlPointer.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiRect.h"
#include "support/EngineFixture.h"

namespace {

using namespace engine;
using skerry_test::EngineFixture;

// Writes down every pointer call it gets, with the position.
class Recorder : public Component, public PointerHandler {
public:
    // One recorded call: a word for its kind, where the pointer was, and where the press behind it
    // began. The two positions part once the pointer has moved, which the drag test relies on.
    struct Call {
        std::string what;
        Vec2 at;
        Vec2 pressAt;
    };
    std::vector<Call> Calls;
    // Joins the words with single spaces, so one string comparison checks kind, count and order
    // together; no calls give an empty string.
    std::string Names() const {
        std::string out;
        for (const auto& c : Calls) out += (out.empty() ? "" : " ") + c.what;
        return out;
    }
    void OnPointerDown(const PointerEvent& e) override {
        Calls.push_back({"down", e.Position, e.PressPosition});
    }
    void OnPointerUp(const PointerEvent& e) override { Calls.push_back({"up", e.Position, e.PressPosition}); }
    void OnBeginDrag(const PointerEvent& e) override {
        Calls.push_back({"begin", e.Position, e.PressPosition});
    }
    void OnDrag(const PointerEvent& e) override { Calls.push_back({"drag", e.Position, e.PressPosition}); }
    void OnEndDrag(const PointerEvent& e) override { Calls.push_back({"end", e.Position, e.PressPosition}); }
    void OnPointerClick(const PointerEvent& e) override {
        Calls.push_back({"click", e.Position, e.PressPosition});
    }
};

// Notes in its frame hook what the input said in that frame.
class FrameWatcher : public Component {
public:
    std::vector<std::string> Seen;

protected:
    // Builds three characters in a fixed order: P for pressed, H for held, R for released, with a
    // dash where the answer is no. It asks the engine's newest input, so an Input has to be alive
    // while a watcher's frames run.
    void OnFrame() override {
        Input* in = GetEngine().GetInput();
        Seen.push_back(std::string(in->PressedThisFrame() ? "P" : "-") + (in->Held() ? "H" : "-") +
                       (in->ReleasedThisFrame() ? "R" : "-"));
    }
};

class PointerInputTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Screen::SetSize(540, 960);
        _input = std::make_unique<Input>(E());
        SceneObject& cam = E().CreateObject("Camera");
        cam.SetLocalPosition({0, 10, 0});
        // The 960 px of height cover 2 × 4.8 units, hence 960 / 9.6 = 100 px per unit. A ground
        // point (x, z) shows at (270 + 100x, 480 - 100z), because screen y grows downwards; the
        // pixel positions in the tests below come from this.
        cam.AddComponent<Camera>().OrthographicSize = 4.8f;  // 100 px per unit, world origin at (270, 480)
    }
    void TearDown() override {
        // The input was made on the fixture's engine, so it goes before the base takes that down.
        // If a test has already reset it, this does nothing.
        _input.reset();
        EngineFixture::TearDown();
    }
    // Makes the canvas on first use and hands back the same one afterwards, so tests of world
    // objects alone run without any interface.
    SceneObject& Canvas() {
        if (!_canvas) {
            _canvas = &E().CreateObject("Canvas");
            // Inside this class the plain name Canvas means the method, so the component type
            // needs its namespace.
            _canvas->AddComponent<engine::Canvas>();
            _canvas->AddComponent<UiRect>();
        }
        return *_canvas;
    }
    // A 100 × 40 button with its top-left corner at (200, 800), and a click counter.
    Button& MakeButton(int& clicks) {
        SceneObject& o = Canvas().CreateChild("Button");
        auto& r = o.AddComponent<UiRect>();
        // With anchors and pivot all at the top-left corner, the anchored position is simply the
        // button's top-left pixel. It covers x 200 to 300 and y 800 to 840.
        r.AnchorMin = r.AnchorMax = r.Pivot = {0, 0};
        r.SizeDelta = {100, 40};
        r.SetAnchoredPosition({200, 800});
        o.AddComponent<Image>();
        auto& b = o.AddComponent<Button>();
        // The listener keeps a reference to the caller's counter, so the counter must live for as
        // long as the button can be clicked.
        b.AddListener([&clicks] { ++clicks; });
        return b;
    }
    // A world object at `at` with a 1 × 1 pick box and a recorder.
    Recorder& MakePiece(Vec3 at, int sortOrder = 0) {
        // The target makes the object pickable and the recorder on the same object gets the calls.
        // At 100 px per unit the 1 × 1 box is 100 px wide and high on screen.
        SceneObject& o = E().CreateObject("Piece");
        o.SetLocalPosition(at);
        o.AddComponent<PointerTarget>().SortOrder = sortOrder;
        return o.AddComponent<Recorder>();
    }
    // Gives the press and the release a frame of their own, so what a test reads afterwards is the
    // result of both having been handled.
    void Click(Vec2 down, Vec2 up) {
        _input->PointerDown(down);
        Step();
        _input->PointerUp(up);
        Step();
    }

    std::unique_ptr<Input> _input;
    SceneObject* _canvas = nullptr;
};

// The engine reaches its newest input while it lives, and the one before once it is gone; an input on
// another engine is not this one's.
TEST_F(PointerInputTest, TheEngineReachesItsNewestInputWhileItLives) {
    EXPECT_EQ(E().GetInput(), _input.get());
    EXPECT_EQ(E().GetPointer(), _input.get());
    {
        // The inner scope ends this input's life before the checks below it. Locals go in reverse
        // order, so the input on the other engine also goes before that engine does.
        Input newer(E());
        EXPECT_EQ(E().GetInput(), &newer);
        EXPECT_EQ(E().GetPointer(), &newer);
        Engine::Options o;
        o.SettingsInMemory = true;
        Engine other(o);
        Input theirs(other);
        EXPECT_EQ(other.GetInput(), &theirs);
        EXPECT_EQ(E().GetInput(), &newer);
    }
    EXPECT_EQ(E().GetInput(), _input.get());
    // With the last input gone the engine answers null instead of keeping a stale pointer.
    _input.reset();
    EXPECT_EQ(E().GetInput(), nullptr);
    EXPECT_EQ(E().GetPointer(), nullptr);
}

// The watcher exists before the first step, so it notes 1 + 2 + 2 = 5 frames: idle, pressed, still
// held, released, idle.
TEST_F(PointerInputTest, PressHoldAndReleaseLastOneFrameEach) {
    auto& watcher = E().CreateObject("w").AddComponent<FrameWatcher>();
    Step();
    _input->PointerDown({10, 20});
    Step(2);
    _input->PointerMove({30, 40});
    _input->PointerUp({30, 40});
    Step(2);
    EXPECT_EQ(watcher.Seen, (std::vector<std::string>{"---", "PH-", "-H-", "--R", "---"}));
    EXPECT_EQ(_input->PointerPosition(), (Vec2{30, 40}));
    // A press and a release queued for one frame both show in it.
    _input->PointerDown({1, 1});
    // Both are handled before the frame hook looks, so the frame shows the press and the release
    // but no longer counts as held.
    _input->PointerUp({1, 1});
    Step();
    EXPECT_EQ(watcher.Seen.back(), "P-R");
}

TEST_F(PointerInputTest, ButtonClicksOnlyOnPressAndReleaseOverIt) {
    struct Case {
        const char* name;
        Vec2 down, up;
        int clicks;
    };
    // The button spans (200, 800) to (300, 840). The second case goes from near one corner to near
    // the opposite one, 80 px across, and still counts as a click; (250, 900) is 60 px below the
    // button and (199, 820) one pixel to its left.
    const Case cases[] = {
        {"inside", {250, 820}, {250, 820}, 1},
        {"moved but still inside", {210, 805}, {290, 835}, 1},
        {"released outside", {250, 820}, {250, 900}, 0},
        {"pressed outside", {250, 700}, {250, 820}, 0},
        {"just outside the edge", {199, 820}, {199, 820}, 0},
    };
    for (const Case& c : cases) {
        int clicks = 0;
        Button& b = MakeButton(clicks);
        Click(c.down, c.up);
        EXPECT_EQ(clicks, c.clicks) << c.name;
        // The button must be gone before this pass ends, since its listener refers to this pass's
        // counter and the next button takes the same place.
        b.Object().Destroy();
        Step();
    }
}

TEST_F(PointerInputTest, ButtonListenersCanBeReplacedAndTextOnItDoesNotBlockIt) {
    int clicks = 0;
    Button& b = MakeButton(clicks);
    // A caption over the whole button that catches the pointer: the press still reaches the button.
    SceneObject& caption = b.Object().CreateChild("Caption");
    // Anchors at opposite corners with no extra size stretch the caption over its whole parent.
    auto& r = caption.AddComponent<UiRect>();
    r.AnchorMin = {0, 0};
    r.AnchorMax = {1, 1};
    r.SizeDelta = {0, 0};
    caption.AddComponent<Label>().RaycastTarget = true;
    Click({250, 820}, {250, 820});
    EXPECT_EQ(clicks, 1);

    int other = 0;
    // The old counter staying at 1 while the new one reaches 1 shows that the first listener is
    // really gone, not just joined by another.
    b.RemoveAllListeners();
    b.AddListener([&other] { ++other; });
    Click({250, 820}, {250, 820});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(other, 1);

    b.Interactable = false;
    Click({250, 820}, {250, 820});
    EXPECT_EQ(other, 1);
    b.Interactable = true;
    // A listener bound to an object is dropped with it.
    SceneObject& owner = E().CreateObject("owner");
    // Adding 10 tells this listener apart from the plain one: the last click must take the count
    // from 1 to 2, while 12 would mean the bound listener still ran.
    b.AddListener([&other] { other += 10; }, &owner);
    owner.Destroy();
    Step();
    Click({250, 820}, {250, 820});
    EXPECT_EQ(other, 2);
}

TEST_F(PointerInputTest, DragFromAWorldObjectDeliversBeginDragEndWithPositions) {
    Recorder& piece = MakePiece({1, 0, -2});  // on screen at (370, 680)
    _input->PointerDown({370, 680});
    Step();
    // The moves lie about 2 px, 42 px and 113 px from the press, and each gets its own frame.
    for (Vec2 p : {Vec2{372, 681}, Vec2{400, 650}, Vec2{450, 600}}) {
        _input->PointerMove(p);
        Step();
    }
    _input->PointerUp({460, 590});
    Step();
    // The first move is under the drag threshold; the release away from the last move drags there first.
    EXPECT_EQ(piece.Names(), "down begin drag drag drag up end");
    // The indices follow the names above: 0 down, 1 begin, 2 to 4 drag, 5 up, 6 end. Begin reports
    // where the pointer is now, (400, 650); the start of the press is found in its press position.
    const auto& c = piece.Calls;
    EXPECT_EQ(c[0].at, (Vec2{370, 680}));
    EXPECT_EQ(c[1].at, (Vec2{400, 650}));
    EXPECT_EQ(c[1].pressAt, (Vec2{370, 680}));
    EXPECT_EQ(c[3].at, (Vec2{450, 600}));
    EXPECT_EQ(c[4].at, (Vec2{460, 590}));
    EXPECT_EQ(c[6].at, (Vec2{460, 590}));

    // The pointer ray at the end meets the ground where the finger is.
    Vec3 ground = E().MainCamera()->ScreenToWorld(c[6].at);
    // From (460, 590): (460 - 270) / 100 = 1.9 and (480 - 590) / 100 = -1.1.
    EXPECT_NEAR(ground.x, 1.9f, 1e-4);
    EXPECT_NEAR(ground.z, -1.1f, 1e-4);
}

// A move of one pixel each way stays under the drag threshold, so the release still ends in a
// click; in the drag test above, a drag ended without one.
TEST_F(PointerInputTest, TapOnAWorldObjectClicksItWithoutDragging) {
    Recorder& piece = MakePiece({0, 0, 0});
    _input->PointerDown({270, 480});
    Step();
    _input->PointerMove({271, 481});
    Step();
    _input->PointerUp({271, 481});
    Step();
    EXPECT_EQ(piece.Names(), "down up click");
    // Missing it: nothing.
    Click({100, 100}, {100, 100});
    EXPECT_EQ(piece.Calls.size(), 3u);
}

TEST_F(PointerInputTest, PickAreaMovesTurnsAndScalesWithItsObject) {
    Recorder& piece = MakePiece({0, 0, 0});
    auto* area = piece.Object().GetComponent<PointerTarget>();
    // At full scale this reaches 1.5 units to each side and 0.5 up and down the screen, so (410,
    // 480), 1.4 to the right, hits and (270, 540), 0.6 below, misses. The quarter turn swaps the
    // two reaches. At half scale the side reach is 0.75: 0.6 hits, 0.8 misses.
    area->Size = {3, 1};
    struct Case {
        Vec3 scale;
        Quat turn;
        Vec2 point;
        bool hit;
    };
    const Case cases[] = {
        {{1, 1, 1}, Quat::Identity(), {410, 480}, true},
        {{1, 1, 1}, Quat::Identity(), {270, 540}, false},
        {{1, 1, 1}, Quat::Euler({0, 90, 0}), {270, 610}, true},
        {{1, 1, 1}, Quat::Euler({0, 90, 0}), {410, 480}, false},
        {{0.5f, 1, 0.5f}, Quat::Identity(), {330, 480}, true},
        {{0.5f, 1, 0.5f}, Quat::Identity(), {350, 480}, false},
    };
    for (const Case& c : cases) {
        piece.Object().SetLocalScale(c.scale);
        piece.Object().SetLocalRotation(c.turn);
        // Pick is asked directly with no step in between, so it has to use the object's scale and
        // rotation as they are at that moment.
        EXPECT_EQ(_input->Pick(c.point) == &piece.Object(), c.hit) << c.point.x << "," << c.point.y;
    }
    area->Area = PointerTarget::Shape::Circle;
    area->Radius = 1;
    piece.Object().SetLocalScale({1, 1, 1});
    piece.Object().SetLocalRotation(Quat::Identity());
    // The distances from the centre are about 0.86 here and 1.06 for the point below, either side
    // of the radius of 1.
    EXPECT_TRUE(_input->Pick({320, 410}));   // (0.5, 0.7) from the centre: inside the circle
    EXPECT_FALSE(_input->Pick({345, 405}));  // corner of the unit box, outside the circle
}

// The three pieces share one spot. Order 5 beats the two at order 1, and between equals the one
// made later wins. Switching off a whole object or just its target takes it out of the picking.
TEST_F(PointerInputTest, TopmostSortOrderWinsAndTheInterfaceComesFirst) {
    Recorder& low = MakePiece({0, 0, 0}, 1);
    Recorder& high = MakePiece({0, 0, 0}, 5);
    Recorder& later = MakePiece({0, 0, 0}, 1);
    EXPECT_EQ(_input->Pick({270, 480}), &high.Object());
    high.Object().SetActive(false);
    EXPECT_EQ(_input->Pick({270, 480}), &later.Object());
    later.Object().GetComponent<PointerTarget>()->SetEnabled(false);
    EXPECT_EQ(_input->Pick({270, 480}), &low.Object());

    // An interface panel over the piece takes the press; with its group not blocking, the piece gets it.
    SceneObject& panel = Canvas().CreateChild("Panel");
    auto& r = panel.AddComponent<UiRect>();
    r.SizeDelta = {200, 200};
    panel.AddComponent<Image>();
    CanvasGroup& group = panel.AddComponent<CanvasGroup>();
    Click({270, 480}, {270, 480});
    EXPECT_TRUE(low.Calls.empty());
    group.BlocksRaycasts = false;
    Click({270, 480}, {270, 480});
    EXPECT_EQ(low.Names(), "down up click");
}

// A single step must both deliver the handler's call and let that same frame's hook see the
// pointer pressed and held.
TEST_F(PointerInputTest, HandlersRunInTheInputPhaseBeforeFrameHooks) {
    Recorder& piece = MakePiece({0, 0, 0});
    auto& watcher = piece.Object().AddComponent<FrameWatcher>();
    Step();
    _input->PointerDown({270, 480});
    Step();
    EXPECT_EQ(piece.Names(), "down");
    EXPECT_EQ(watcher.Seen.back(), "PH-");
}

TEST_F(PointerInputTest, DragTargetDestroyedMidDragIsDroppedQuietly) {
    Recorder& piece = MakePiece({0, 0, 0});
    _input->PointerDown({270, 480});
    // Press and move are queued together, so a single frame has to carry the piece through down,
    // begin and drag.
    _input->PointerMove({300, 480});
    Step();
    EXPECT_EQ(piece.Names(), "down begin drag");
    // The recorder goes with its object, so from here on the test may not read it; it checks the
    // input's own state instead.
    piece.Object().Destroy();
    Step();
    _input->PointerMove({320, 480});
    _input->PointerUp({320, 480});
    Step();
    EXPECT_FALSE(_input->Held());
}

SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Motion and button events are separate members of SDL's event union, so the fields go into the
// one that matches the type. SDL marks mouse events it makes from touches with SDL_TOUCH_MOUSEID
// in `which`.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

TEST_F(PointerInputTest, TouchDragsLikeTheMouseAndMadeUpMouseEventsAreDropped) {
    Recorder& piece = MakePiece({0, 0, 0});
    // Fingers come normalised over the view: (0.5, 0.5) is the centre.
    EXPECT_TRUE(FeedSdlEvent(*_input, Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f)));
    // SDL's mouse copy of the same touch, and a second finger, are both ignored.
    EXPECT_FALSE(FeedSdlEvent(*_input, Mouse(SDL_MOUSEBUTTONDOWN, 270, 480, SDL_TOUCH_MOUSEID)));
    // Finger 7 holds the pointer, so finger 8 is turned away here and again when it moves.
    EXPECT_FALSE(FeedSdlEvent(*_input, Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f)));
    Step();
    EXPECT_TRUE(FeedSdlEvent(*_input, Finger(SDL_FINGERMOTION, 7, 0.6f, 0.5f)));
    EXPECT_FALSE(FeedSdlEvent(*_input, Finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f)));
    Step();
    EXPECT_TRUE(FeedSdlEvent(*_input, Finger(SDL_FINGERUP, 7, 0.6f, 0.5f)));
    EXPECT_FALSE(FeedSdlEvent(*_input, Mouse(SDL_MOUSEBUTTONUP, 324, 480, SDL_TOUCH_MOUSEID)));
    Step();
    // There is one drag, not two: the finger lifts where it last moved to, x = 0.6 × 540 = 324, so
    // the release needs no extra drag first.
    EXPECT_EQ(piece.Names(), "down begin drag up end");
    EXPECT_NEAR(piece.Calls[2].at.x, 324, 1e-3);

    // The real mouse takes the same road.
    piece.Calls.clear();
    FeedSdlEvent(*_input, Mouse(SDL_MOUSEBUTTONDOWN, 270, 480));
    Step();
    FeedSdlEvent(*_input, Mouse(SDL_MOUSEMOTION, 250, 500));
    FeedSdlEvent(*_input, Mouse(SDL_MOUSEBUTTONUP, 250, 500));
    Step();
    EXPECT_EQ(piece.Names(), "down begin drag up end");
}

// The pointer has not moved off the piece, so an ordinary release here would have been a click;
// losing focus must give the up alone.
TEST_F(PointerInputTest, LosingFocusLetsGoWithoutAClick) {
    Recorder& piece = MakePiece({0, 0, 0});
    _input->PointerDown({270, 480});
    Step();
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    FeedSdlEvent(*_input, focus);
    Step();
    EXPECT_EQ(piece.Names(), "down up");
    EXPECT_FALSE(_input->Held());
}

// A recording of the run hears what each frame takes, as queued and before any of it is handled: keys,
// the window left behind, then the pointer's events, ignored ones too (a second press while held).
TEST_F(PointerInputTest, TheTakenListenerHearsEachFramesInputBeforeItIsHandled) {
    Recorder& piece = MakePiece({0, 0, 0});
    std::vector<std::string> heard;
    _input->SetTakenListener([&](const Input::Taken& t) {
        // Each line holds the frame number, what was taken, and how many calls the piece had
        // received by then. That last count shows whether the listener ran before the handling.
        std::string what = std::to_string(E().GetTime().FrameCount()) + ":";
        if (t.What == Input::Taken::Kind::Key) what += "key " + Input::KeyName(t.KeyCode);
        if (t.What == Input::Taken::Kind::WindowLeft) what += "left";
        if (t.What == Input::Taken::Kind::Pointer)
            what += std::string(t.PointerPhase == Input::Phase::Down ? "down" : "up") + " " +
                    std::to_string(static_cast<int>(t.Position.x)) + (t.FromTouch ? " touch" : "");
        what += " after " + std::to_string(piece.Calls.size());
        heard.push_back(what);
    });
    Step();
    _input->PointerDown({270, 480});
    _input->Queue(Input::Phase::Down, {300, 480}, true);
    // The key and the window's leaving are queued after the two presses but heard before them, so
    // the order heard goes by kind first.
    _input->QueueKey(Input::KeyFromName("F"));
    _input->QueueWindowLeft();
    Step();
    _input->PointerUp({270, 480});
    Step(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"1:key F after 0", "1:left after 0", "1:down 270 after 0",
                                               "1:down 300 touch after 0", "2:up 270 after 1"}));
    // The window's leaving is taken ahead of the press, so it does not let go of it, and the later
    // release still makes a click.
    EXPECT_EQ(piece.Names(), "down up click");
    // The listener refers to locals of this test while the input belongs to the fixture and
    // outlives them, so it is removed here; the next press must then add no line.
    _input->SetTakenListener({});
    _input->PointerDown({270, 480});
    Step();
    EXPECT_EQ(heard.size(), 5u);
}

// The snapshot is read after a step, once the queued press has become the pointer's position and
// held state.
TEST_F(PointerInputTest, ReportStateCarriesThePointer) {
    _input->PointerDown({12, 34});
    Step();
    auto state = E().StateSnapshot();
    EXPECT_EQ(state["pointer"]["x"], 12);
    EXPECT_EQ(state["pointer"]["y"], 34);
    EXPECT_EQ(state["pointer"]["held"], true);
}

}  // namespace
