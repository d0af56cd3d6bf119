// Keys: SDL's names, the queue shared by the window and scripts, and one press per frame, in order.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/SdlPointer.h"
#include "support/EngineFixture.h"

namespace {

using namespace engine;
using skerry_test::EngineFixture;

// Notes in each frame hook whether the watched key counted in that frame.
class KeyWatcher : public Component {
public:
    Input::Key Watched = 0;
    // One character per frame hook, oldest first, so a test can compare a whole run of frames at
    // once.
    std::string Seen;

protected:
    void OnFrame() override { Seen += GetEngine().GetInput()->KeyPressedThisFrame(Watched) ? "K" : "-"; }
};

class KeyInputTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Input is built on the engine, so it comes after the base SetUp and is released before
        // the base TearDown.
        _input = std::make_unique<Input>(E());
    }
    void TearDown() override {
        _input.reset();
        EngineFixture::TearDown();
    }
    std::unique_ptr<Input> _input;
};

// The event starts zeroed, so no modifier is held unless the test sets keysym.mod afterwards.
SDL_Event KeyDown(SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

TEST(KeyNamesTest, SdlNamesWorkWithoutADisplayAndUnknownNamesAreZero) {
    struct Case {
        const char* name;
        Input::Key key;
        const char* canonical;
    };
    // The second "f" row shows that case is ignored on the way in, while the name given back is
    // the capital one.
    const Case cases[] = {
        {"Escape", SDLK_ESCAPE, "Escape"},
        {"F", SDLK_f, "F"},
        {"f", SDLK_f, "F"},
        {"Tab", SDLK_TAB, "Tab"},
        {"Space", SDLK_SPACE, "Space"},
        {"F1", SDLK_F1, "F1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Input::KeyFromName(c.name), c.key) << c.name;
        EXPECT_EQ(Input::KeyName(c.key), c.canonical) << c.name;
    }
    // Near misses: nothing at all, a name cut short, a word that merely starts with a key's name,
    // and a chord, which ParseChord handles instead.
    for (const char* bad : {"", "Escap", "Fast", "Ctrl+F"}) EXPECT_EQ(Input::KeyFromName(bad), 0) << bad;
}

TEST_F(KeyInputTest, AKeyCountsInTheNextFrameOnlyWhetherFromTheWindowOrQueued) {
    auto& watcher = E().CreateObject("Watcher").AddComponent<KeyWatcher>();
    watcher.Watched = SDLK_f;
    Step();
    // From the window: a press, then its auto-repeat, which is not a new press.
    EXPECT_TRUE(FeedSdlEvent(*_input, KeyDown(SDLK_f)));
    EXPECT_FALSE(FeedSdlEvent(*_input, KeyDown(SDLK_f, true)));
    Step();
    Step();
    // Queued as a script does: the same road. Another key does not count as this one.
    _input->QueueKey(Input::KeyFromName("F"));
    _input->QueueKey(Input::KeyFromName("Escape"));
    Step();
    _input->QueueKey(SDLK_ESCAPE);
    Step();
    // One mark for each of the five steps: nothing yet, the window's press, nothing, the queued F
    // beside Escape, then Escape alone.
    EXPECT_EQ(watcher.Seen, "-K-K-");
    // Asked after the Step, the input still answers for the frame just run, the one with Escape.
    EXPECT_FALSE(_input->KeyPressedThisFrame(SDLK_f));
    EXPECT_TRUE(_input->KeyPressedThisFrame(SDLK_ESCAPE));
}

// Notes, frame by frame, which of the listed keys counted ("-" for none), one name per frame.
class KeyLog : public Component {
public:
    std::vector<std::string> Watched;
    std::vector<std::string> Frames;

protected:
    void OnFrame() override {
        std::string seen;
        for (const std::string& name : Watched)
            if (GetEngine().GetInput()->KeyPressedThisFrame(Input::KeyFromName(name))) {
                if (!seen.empty()) seen += "+";
                seen += name;
            }
        Frames.push_back(seen.empty() ? "-" : seen);
    }
};

TEST_F(KeyInputTest, QuickPressesAllCountOneAFrameInTheOrderTyped) {
    struct Case {
        const char* what;
        std::vector<std::string> typed;  // all queued before one frame
        std::vector<std::string> frames;
    };
    const Case cases[] = {
        {"one key five times", {"Tab", "Tab", "Tab", "Tab", "Tab"}, {"Tab", "Tab", "Tab", "Tab", "Tab", "-"}},
        {"mixed keys", {"Tab", "Return", "Tab", "Escape"}, {"Tab", "Return", "Tab", "Escape", "-"}},
        {"a key again after another", {"Return", "Tab", "Return"}, {"Return", "Tab", "Return", "-"}},
    };
    auto& log = E().CreateObject("Log").AddComponent<KeyLog>();
    log.Watched = {"Tab", "Return", "Escape"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Step();
        log.Frames.clear();
        for (const std::string& name : c.typed) {
            SDL_Event e = KeyDown(Input::KeyFromName(name));
            ASSERT_TRUE(FeedSdlEvent(*_input, e)) << name;
        }
        for (size_t i = 0; i < c.frames.size(); ++i) Step();
        EXPECT_EQ(log.Frames, c.frames);
    }
    // Presses queued while earlier ones still wait go after them, from a script as from the window.
    log.Frames.clear();
    _input->QueueKey(SDLK_TAB);
    _input->QueueKey(SDLK_TAB);
    Step();
    _input->QueueKey(SDLK_ESCAPE);
    Step();
    Step();
    Step();
    EXPECT_EQ(log.Frames, (std::vector<std::string>{"Tab", "Tab", "Escape", "-"}));
}

TEST(KeyNamesTest, ChordsNameTheirModifiersBeforeTheKey) {
    struct Case {
        const char* name;
        Input::Key key;  // 0: not a key
        int modifiers;
    };
    const Case cases[] = {
        {"Return", SDLK_RETURN, Input::NoModifiers},
        {"Alt+Return", SDLK_RETURN, Input::Alt},
        {"shift+tab", SDLK_TAB, Input::Shift},
        {"Shift+Alt+F11", SDLK_F11, Input::Shift | Input::Alt},
        {"Alt+", 0, 0},
        {"Alt+Nothing", 0, 0},
        {"Ctrl+F", 0, 0},
    };
    for (const Case& c : cases) {
        Input::Key key = 0;
        // Starts at a value no case expects, so a chord without modifiers passes only if
        // ParseChord really writes 0.
        int modifiers = -1;
        EXPECT_EQ(Input::ParseChord(c.name, key, modifiers), c.key != 0) << c.name;
        // For a name that is no key just the return value is checked; what happens to the two
        // outputs is left open.
        if (c.key == 0) continue;
        EXPECT_EQ(key, c.key) << c.name;
        EXPECT_EQ(modifiers, c.modifiers) << c.name;
    }
}

TEST_F(KeyInputTest, ModifiersComeFromTheWindowAndAltMakesADifferentKey) {
    SDL_Event altReturn = KeyDown(SDLK_RETURN);
    altReturn.key.keysym.mod = KMOD_LALT;
    SDL_Event shiftTab = KeyDown(SDLK_TAB);
    shiftTab.key.keysym.mod = KMOD_RSHIFT;
    FeedSdlEvent(*_input, altReturn);
    FeedSdlEvent(*_input, shiftTab);
    // Alt+Return is not Return (it switches fullscreen; Return presses a button); Shift+Tab is still Tab.
    // Each counts in a frame of its own.
    Step();
    EXPECT_FALSE(_input->KeyPressedThisFrame(SDLK_RETURN));
    EXPECT_TRUE(_input->KeyPressedThisFrame(SDLK_RETURN, Input::Alt));
    EXPECT_FALSE(_input->KeyPressedThisFrame(SDLK_TAB));
    Step();
    EXPECT_FALSE(_input->KeyPressedThisFrame(SDLK_RETURN, Input::Alt));
    EXPECT_TRUE(_input->KeyPressedThisFrame(SDLK_TAB));
    EXPECT_TRUE(_input->KeyPressedThisFrame(SDLK_TAB, Input::Shift));
    EXPECT_FALSE(_input->KeyPressedThisFrame(SDLK_TAB, Input::Alt));
}

TEST_F(KeyInputTest, TheWindowLeftBehindCountsInTheNextFrame) {
    struct Case {
        SDL_WindowEventID event;
        bool left;
    };
    const Case cases[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, true}, {SDL_WINDOWEVENT_MINIMIZED, true},
        {SDL_WINDOWEVENT_HIDDEN, true},     {SDL_WINDOWEVENT_FOCUS_GAINED, false},
        {SDL_WINDOWEVENT_MOVED, false},     {SDL_WINDOWEVENT_EXPOSED, false},
    };
    auto windowEvent = [](SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(id);
        return e;
    };
    // A window being set up is shown, hidden and shown again before its first focus: no one left it.
    FeedSdlEvent(*_input, windowEvent(SDL_WINDOWEVENT_SHOWN));
    // The same event counts as leaving in the table above, where focus has come first; here it
    // must not.
    FeedSdlEvent(*_input, windowEvent(SDL_WINDOWEVENT_HIDDEN));
    FeedSdlEvent(*_input, windowEvent(SDL_WINDOWEVENT_SHOWN));
    Step();
    EXPECT_FALSE(_input->WindowLeftThisFrame());
    for (const Case& c : cases) {
        SDL_Event e = windowEvent(c.event);
        // Every case starts from a window that has focus, since the row before may have left it
        // and leaving counts only after focus.
        FeedSdlEvent(*_input, windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
        EXPECT_EQ(FeedSdlEvent(*_input, e), c.left) << c.event;
        // The event is merely queued so far; it shows after the Step.
        EXPECT_FALSE(_input->WindowLeftThisFrame());
        Step();
        EXPECT_EQ(_input->WindowLeftThisFrame(), c.left) << c.event;
        // A second frame without events clears the flag, so one leaving is reported for one frame.
        Step();
        EXPECT_FALSE(_input->WindowLeftThisFrame());
    }
}

}  // namespace
