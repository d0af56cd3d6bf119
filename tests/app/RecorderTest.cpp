// The recording of a run's input: what each frame took becomes script actions due just before that frame,
// the script reads back and replays each one onto the same frame, and its start fields are checked.
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Recorder.h"
#include "app/Runner.h"
#include "app/Script.h"
#include "engine/input/Input.h"
#include "support/EngineFixture.h"
#include "support/Files.h"
#include "support/RunProgram.h"

namespace {

using engine::Input;
using skerry_app::Recorder;
using skerry_app::Script;
using skerry_test::TempDir;

// The action kinds of the program's own scripts.
std::map<std::string, skerry_app::ActionValidator> Kinds() {
    return skerry_app::Runner(skerry_app::CommandLine{}).ActionKinds();
}

class RecorderTest : public skerry_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        _input = std::make_unique<Input>(E());
    }
    void TearDown() override {
        _input.reset();
        EngineFixture::TearDown();
    }
    // Records what `_input` hands its frames into a recorder of a run of seed 7.
    std::unique_ptr<Recorder> Recording() {
        Script start;
        start.Seed = 7;
        auto recorder = std::make_unique<Recorder>(start);
        _input->SetTakenListener(
            [this, r = recorder.get()](const Input::Taken& taken) { r->Take(E().GetTime(), taken); });
        return recorder;
    }
    std::unique_ptr<Input> _input;
};

// A window loop pumps its events once and may then run several steps: everything pumped is taken by the
// first of them, so it is recorded at the time before that step, and a headless replay of the recording
// hands it to that same step. Keys come back as the same keys, touches as touches, points exactly.
TEST_F(RecorderTest, WhatAPassPumpedIsTakenByItsFirstStepAndReplaysOntoThatStep) {
    std::unique_ptr<Recorder> recorder = Recording();
    // Pass 1: a hover, a press and four keys, then three steps (a fast-forwarded frame).
    _input->Queue(Input::Phase::Move, {10, 20});
    _input->Queue(Input::Phase::Down, {10, 20});
    for (const char* chord : {"Escape", "Shift+Tab", "Alt+Return", "F"}) {
        Input::Key key = 0;
        int modifiers = 0;
        ASSERT_TRUE(Input::ParseChord(chord, key, modifiers)) << chord;
        _input->QueueKey(key, modifiers);
    }
    // A key with no name the game could ask for is left out.
    _input->QueueKey(static_cast<Input::Key>(SDLK_SCANCODE_MASK | 500));
    Step(3);
    // Pass 2: a release off the grid of whole pixels and the window left behind, then one step.
    _input->Queue(Input::Phase::Up, {30.25f, 40.125f});
    _input->QueueWindowLeft();
    Step(1);
    // Pass 3: nothing, two steps. Pass 4: a finger down and the press cancelled, one step.
    Step(2);
    _input->Queue(Input::Phase::Down, {123.456f, 654.321f}, true);
    _input->Queue(Input::Phase::Cancel, {123.456f, 654.321f}, true);
    Step(1);
    // Beyond the view, as over a letterbox's bar.
    _input->Queue(Input::Phase::Move, {-12.5f, 1000});
    Step(1);
    EXPECT_EQ(recorder->Count(), 11u);

    TempDir dir;
    const auto file = dir.Path() / "rec.json";
    std::string error;
    ASSERT_TRUE(recorder->Write(file.string(), 8.0 / 30, error)) << error;
    Script script;
    ASSERT_TRUE(skerry_app::LoadScript(file.string(), Kinds(), script, error)) << error;
    EXPECT_EQ(script.Seed, 7u);
    ASSERT_TRUE(script.Seconds);
    EXPECT_NEAR(*script.Seconds, 8.0 / 30, 1e-6);
    EXPECT_EQ(script.Fullscreen, false);
    struct Want {
        double at;
        const char* kind;
        nlohmann::json payload;
    };
    const Want wants[] = {
        {0, "key", "Escape"},
        {0, "pointer", {{"phase", "move"}, {"point", {10.0, 20.0}}}},
        {0, "pointer", {{"phase", "down"}, {"point", {10.0, 20.0}}}},
        // Keys are taken one a frame: the others of the pass by the steps after it, the last by pass 2's.
        {1.0 / 30, "key", "Shift+Tab"},
        {2.0 / 30, "key", "Alt+Return"},
        {0.1, "key", "F"},
        {0.1, "leave", true},
        {0.1, "pointer", {{"phase", "up"}, {"point", {30.25, 40.125}}}},
        {0.2, "pointer", {{"phase", "down"}, {"point", {123.456f, 654.321f}}, {"touch", true}}},
        {0.2, "pointer", {{"phase", "cancel"}, {"point", {123.456f, 654.321f}}, {"touch", true}}},
        {7.0 / 30, "pointer", {{"phase", "move"}, {"point", {-12.5, 1000.0}}}},
    };
    ASSERT_EQ(script.Actions.size(), std::size(wants));
    for (size_t i = 0; i < std::size(wants); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(script.Actions[i].At, wants[i].at, 1e-6);
        EXPECT_EQ(script.Actions[i].Kind, wants[i].kind);
        EXPECT_EQ(script.Actions[i].Payload, wants[i].payload);
    }
    // The finger's point reads back as the very float the window gave.
    EXPECT_EQ(script.Actions[8].Payload["point"][0].get<float>(), 123.456f);

    // Replayed headless and recorded again, every action comes back at its own time: each was handed to
    // the frame that took it in the first place.
    const auto again = dir.Path() / "again.json";
    skerry_test::RunResult run =
        skerry_test::RunSkerry("--headless --script " + file.string() + " --record " + again.string());
    ASSERT_EQ(run.status, 0) << run.output;
    const nlohmann::json first = nlohmann::json::parse(skerry_test::ReadAll(file));
    const nlohmann::json second = nlohmann::json::parse(skerry_test::ReadAll(again));
    EXPECT_EQ(second["actions"], first["actions"]);
    EXPECT_EQ(second["seconds"], first["seconds"]);
    EXPECT_EQ(second["seed"], 7);
}

// Nothing taken: a script with an empty list of actions, which still reads.
TEST_F(RecorderTest, ARunWithNoInputRecordsAnEmptyListThatReads) {
    std::unique_ptr<Recorder> recorder = Recording();
    Step(5);
    const std::string text = recorder->Text(5.0 / 30);
    Script script;
    std::string error;
    ASSERT_TRUE(skerry_app::ParseScript("rec.json", text, Kinds(), script, error)) << error << "\n" << text;
    EXPECT_TRUE(script.Actions.empty());
}

// The start of a run is written as a script reads it back.
TEST(RecorderStartTest, TheRunsStartReadsBackAsItWasWritten) {
    Script start;
    start.Seed = 12;
    start.Island = 2;
    start.Fullscreen = true;
    start.DisableMusic = true;
    start.DisableSfx = true;
    start.Settings = {{"BEST_RUN", 4}, {"MUSIC_ON", 0}, {"WINDOW_X", -20}};
    Recorder recorder(start);
    Script back;
    std::string error;
    ASSERT_TRUE(skerry_app::ParseScript("rec.json", recorder.Text(3), Kinds(), back, error)) << error;
    EXPECT_EQ(back.Seed, 12u);
    EXPECT_EQ(back.Seconds, 3.0);
    EXPECT_EQ(back.Island, 2);
    EXPECT_EQ(back.Map, "");
    EXPECT_EQ(back.Fullscreen, true);
    EXPECT_TRUE(back.DisableMusic);
    EXPECT_TRUE(back.DisableSfx);
    EXPECT_EQ(back.Settings, start.Settings);

    start.Island.reset();
    start.Map = "Map/Map";
    start.Settings.clear();
    Script second;
    ASSERT_TRUE(skerry_app::ParseScript("rec.json", Recorder(start).Text(0), Kinds(), second, error))
        << error;
    EXPECT_EQ(second.Map, "Map/Map");
    EXPECT_FALSE(second.Island);
    EXPECT_TRUE(second.Settings.empty());
}

// Wrong start fields and raw input payloads are refused, naming the file, the field and why.
TEST(RecorderStartTest, WrongStartFieldsAndInputPayloadsAreRefusedNamingTheField) {
    struct Case {
        std::string text;
        std::string error;  // the whole message; empty: accepted
    };
    const Case cases[] = {
        {R"({"island": 3, "fullscreen": true, "disableMusic": false, "settings": {"A": -1}})", ""},
        {R"({"island": 0})", "rec.json: island: must be a whole number from 1 to 1000"},
        {R"({"island": 2.5})", "rec.json: island: must be a whole number from 1 to 1000"},
        // Whether it names a map is settled once the assets are found, as for --map.
        {R"({"map": "Map/Elsewhere"})", ""},
        {R"({"map": 2})", "rec.json: map: must be a map's name (Map/Map) or a map file's path"},
        {R"({"map": ""})", "rec.json: map: must be a map's name (Map/Map) or a map file's path"},
        {R"({"island": 2, "map": "Map/Map"})",
         "rec.json: map: cannot be given with \"island\": the island decides the map"},
        {R"({"fullscreen": 1})", "rec.json: fullscreen: must be true or false"},
        {R"({"disableSfx": "yes"})", "rec.json: disableSfx: must be true or false"},
        {R"({"settings": [1]})",
         "rec.json: settings: must be an object of whole numbers by name, as the settings file holds them"},
        {R"({"settings": {"BEST_RUN": 1.5}})", "rec.json: settings.BEST_RUN: must be a whole number"},
        {R"({"settings": {"BEST_RUN": 3000000000}})",
         "rec.json: settings.BEST_RUN: must be a whole number from -2147483648 to 2147483647"},
        {R"({"settings": {"": 1}})", "rec.json: settings.: a setting needs a name"},
        {R"({"actions": [{"at": 1, "pointer": {"phase": "down", "point": [-5, 1200], "touch": true}}]})", ""},
        {R"({"actions": [{"at": 1, "pointer": [1, 2]}]})",
         "rec.json: actions[0].pointer: must be an object {\"phase\": \"down\", \"move\", \"up\" or "
         "\"cancel\", \"point\": [x, y], \"touch\": true or false}"},
        {R"({"actions": [{"at": 1, "pointer": {"phase": "press", "point": [1, 2]}}]})",
         "rec.json: actions[0].pointer: phase: must be \"down\", \"move\", \"up\" or \"cancel\""},
        {R"({"actions": [{"at": 1, "pointer": {"point": [1, 2]}}]})",
         "rec.json: actions[0].pointer: phase: must be \"down\", \"move\", \"up\" or \"cancel\""},
        {R"({"actions": [{"at": 1, "pointer": {"phase": "up"}}]})",
         "rec.json: actions[0].pointer: point: must be [x, y] in view pixels, each from -100000 to 100000"},
        {R"({"actions": [{"at": 1, "pointer": {"phase": "up", "point": [1e6, 2]}}]})",
         "rec.json: actions[0].pointer: point: must be [x, y] in view pixels, each from -100000 to 100000"},
        {R"({"actions": [{"at": 1, "pointer": {"phase": "up", "point": [1, "2"]}}]})",
         "rec.json: actions[0].pointer: point: must be [x, y] in view pixels, each from -100000 to 100000"},
        {R"({"actions": [{"at": 1, "pointer": {"phase": "up", "point": [1, 2], "touch": 1}}]})",
         "rec.json: actions[0].pointer: touch: must be true (a finger) or false (the mouse)"},
        {R"({"actions": [{"at": 1, "pointer": {"phase": "up", "point": [1, 2], "button": 2}}]})",
         "rec.json: actions[0].pointer: unknown field \"button\" (known: phase, point, touch)"},
        {R"({"actions": [{"at": 1, "leave": true}]})", ""},
        {R"({"actions": [{"at": 1, "leave": false}]})", "rec.json: actions[0].leave: must be true"},
        {R"({"actions": [{"at": 1, "leave": "focus"}]})", "rec.json: actions[0].leave: must be true"},
    };
    const auto kinds = Kinds();
    for (const Case& c : cases) {
        Script out;
        std::string error;
        bool ok = skerry_app::ParseScript("rec.json", c.text, kinds, out, error);
        EXPECT_EQ(ok ? "" : error, c.error) << c.text;
    }
}

}  // namespace
