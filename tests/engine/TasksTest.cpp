// Timed tasks and delayed calls: waits, owners, ordering, time scale and asset loads.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "support/EngineFixture.h"

using namespace engine;
using skerry_test::EngineFixture;

namespace {

// Runs coroutine tasks and delayed calls in a test engine that moves only when a test steps it, in
// frames of 1/30 s. The task functions below append to the fixture's log or bump a counter, so a
// test can tell from order and count when a task ran. Starting a task runs its body at once up to
// its first wait, and later frames resume it. Each owner passed in ties the work to that object's
// life.
class TasksTest : public EngineFixture {
protected:
    std::vector<std::string> log;
};

// The name is taken by value so that the coroutine's frame keeps its own copy across the wait. A
// reference could dangle once the caller's temporary is gone. The log is only pointed to and must
// outlive the task.
Task WaitThenLog(std::vector<std::string>* log, float seconds, std::string name) {
    log->push_back(name + ":start");
    co_await WaitSeconds{seconds};
    log->push_back(name + ":end");
}

// Counts before it waits, so starting it already gives 1 and each resumed frame adds one more.
Task Counter(int* frames) {
    for (;;) {
        ++*frames;
        co_await NextFrame{};
    }
}

TEST_F(TasksTest, RunsAtOnceUpToFirstWaitThenWaitsGameSeconds) {
    SceneObject& o = E().CreateObject("o");
    TaskHandle h = E().StartTask(o, WaitThenLog(&log, 1.0f, "a"));
    EXPECT_EQ(log, (std::vector<std::string>{"a:start"}));
    EXPECT_TRUE(h.IsRunning());
    Step(29);
    EXPECT_EQ(log.size(), 1u);
    Step(1);  // 30 frames of 1/30 s make exactly one second
    EXPECT_EQ(log.back(), "a:end");
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(TasksTest, TimeScaleZeroStopsGameWaitsButNotDelayedCalls) {
    SceneObject& o = E().CreateObject("o");
    E().StartTask(o, WaitThenLog(&log, 0.5f, "task"));
    bool called = false;
    E().Delay(&o, 0.5f, [&] { called = true; });
    E().GetTime().SetTimeScale(0);
    // Thirty frames are one second of real time, well past the call's 0.5 s, while game time stays
    // at 0.
    Step(30);
    EXPECT_TRUE(called);
    EXPECT_EQ(log.back(), "task:start");
    EXPECT_EQ(E().GetTime().GameTime(), 0.0);
    E().GetTime().SetTimeScale(1);
    // The wait still needs its full 0.5 s of game time: 15 frames of 1/30 s.
    Step(15);
    EXPECT_EQ(log.back(), "task:end");
}

TEST_F(TasksTest, TaskEndsWithDeactivatedOwnerEvenIfReactivated) {
    SceneObject& o = E().CreateObject("o");
    int frames = 0;
    TaskHandle h = E().StartTask(o, Counter(&frames));
    Step(3);
    // One count from the start plus three frames.
    EXPECT_EQ(frames, 4);
    o.SetActive(false);
    // The handle reports the end straight after deactivation, before another frame runs.
    EXPECT_FALSE(h.IsRunning());
    o.SetActive(true);
    Step(3);
    EXPECT_EQ(frames, 4);
    EXPECT_FALSE(h.IsRunning());
    // Nor can a task start on an inactive object.
    o.SetActive(false);
    EXPECT_FALSE(E().StartTask(o, Counter(&frames)).IsSet());
    // A started body would have counted at once, so an unchanged 4 shows that it never ran.
    EXPECT_EQ(frames, 4);
}

TEST_F(TasksTest, TaskEndsWhenOwnerIsDestroyedAndLocalsAreReleased) {
    auto alive = std::make_shared<int>(1);
    std::weak_ptr<int> watch = alive;
    SceneObject& o = E().CreateObject("o");
    // The pointer is a parameter, not a capture: parameters move into the coroutine's frame, while
    // captures would die with this temporary lambda at the end of the statement.
    E().StartTask(o, [](std::shared_ptr<int> keep) -> Task {
        (void)keep;
        for (;;) co_await NextFrame{};
    }(std::move(alive)));
    Step();
    // The task's frame now holds the only strong reference, so the watch expires only when that
    // frame is freed.
    EXPECT_FALSE(watch.expired());
    o.Destroy();
    Step(2);
    EXPECT_TRUE(watch.expired());
}

Task Parent(std::vector<std::string>* log, const SceneObject* owner) {
    log->push_back("parent:start");
    // Starting the child runs it to its own wait first, so "child:start" is logged before the
    // parent suspends.
    co_await TaskScheduler::Current()->Start(owner, WaitThenLog(log, 0.2f, "child"));
    log->push_back("parent:end");
}

TEST_F(TasksTest, AwaitingAnotherTaskResumesAfterItEnds) {
    SceneObject& o = E().CreateObject("o");
    E().StartTask(o, Parent(&log, &o));
    StepSeconds(0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"parent:start", "child:start", "child:end", "parent:end"}));
}

TEST_F(TasksTest, CallsAndTasksDueInOneFrameRunInSchedulingOrder) {
    SceneObject& o = E().CreateObject("o");
    // Different delays that fall due in the same frame still run in the order they were made.
    E().Delay(&o, 0.10f, [&] { log.push_back("call1"); });
    // 0.09 s is 2.7 frames, so it falls due in frame 3 together with the 0.10 s call.
    E().Delay(&o, 0.09f, [&] { log.push_back("call2"); });
    E().StartTask(o, WaitThenLog(&log, 0.1f, "t1"));
    E().StartTask(o, WaitThenLog(&log, 0.09f, "t2"));
    // Even a zero delay waits for the next frame, which puts "call0" after both task starts.
    E().Delay(nullptr, 0.0f, [&] { log.push_back("call0"); });
    Step(3);
    // Tasks resume in their phase before delayed calls run in theirs.
    EXPECT_EQ(log, (std::vector<std::string>{"t1:start", "t2:start", "call0", "t1:end", "t2:end", "call1",
                                             "call2"}));
}

TEST_F(TasksTest, DelayedCallOfDestroyedOwnerNeverRuns) {
    Ref<SceneObject> o(&E().CreateObject("o"));
    bool ran = false;
    E().Delay(o.Get(), 0.1f, [&] { ran = true; });
    o->Destroy();
    Step(10);
    EXPECT_FALSE(ran);
    // The call is dropped from the queue, not merely skipped when due.
    EXPECT_EQ(E().Calls().PendingCount(), 0);
}

struct TextAsset {
    std::string Text;
    static std::shared_ptr<TextAsset> LoadAsset(Assets& assets, const std::string& path, std::string& error) {
        nlohmann::json j = assets.ReadJson(path, error);
        // The reader has been given the error string, so a failed read passes on its message.
        if (j.is_discarded()) return nullptr;
        // Checking for the key first keeps the non-const lookup from inserting a null.
        if (!j.contains("text") || !j["text"].is_string()) {
            error = path + ": text: missing or not a string";
            return nullptr;
        }
        return std::make_shared<TextAsset>(TextAsset{j["text"].get<std::string>()});
    }
};

Task LoadAndLog(std::vector<std::string>* log, std::string path) {
    // The request is a local of the coroutine, so it stays alive while the task waits on it.
    auto request = Engine::Current()->GetAssets().LoadAsync<TextAsset>(path);
    co_await *request;
    log->push_back(request->Asset() ? request->Asset()->Text : "failed: " + request->Error());
}

TEST_F(TasksTest, AsyncAssetLoadCompletesOnALaterFrameAndCanBeAwaited) {
    std::filesystem::create_directories(_dir.Path() / "assets" / "Text");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // load.
    std::ofstream(_dir.Path() / "assets" / "Text" / "Hello.json") << R"({"text": "hello"})";
    SceneObject& o = E().CreateObject("o");
    E().StartTask(o, LoadAndLog(&log, "Text/Hello"));
    E().StartTask(o, LoadAndLog(&log, "Text/Missing"));
    // Neither load may finish inside StartTask, not even the one that fails.
    EXPECT_TRUE(log.empty());
    Step();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "hello");
    EXPECT_NE(log[1].find("Missing.json: file not found"), std::string::npos) << log[1];
}

}  // namespace
