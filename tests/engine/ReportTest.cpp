// The report's events: kept, spooled aside or dropped, and written out byte for byte the same.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Report.h"
#include "support/EngineFixture.h"
#include "support/ScopedEnv.h"

using engine::Report;
using nlohmann::json;

namespace {

// The rest of a report: what a run adds beside the events, with awkward corners of its own.
json Document() {
    return {{"version", 1},
            {"seed", 7},
            {"frames", 1234},
            {"snapshots", {{"docked", {{"events", json::array()}, {"coins", 3}}}}},
            {"final", {{"menu", nullptr}, {"tiles", json::array({json::array({0, 1}), json::array()})}}},
            {"zzz", "after the events"}};
}

// Logs `events` in order, each with its own fields, the clock counting frames.
void LogAll(Report& report, const std::vector<json>& events) {
    report.SetClock([frame = 0L]() mutable {
        long f = frame++;
        return std::pair<double, long>{static_cast<double>(f) / 30.0, f};
    });
    for (const json& e : events) report.LogEvent(e.value("kind", "x"), e);
}

std::string Written(const Report& report, bool& ok) {
    std::string out;
    std::string error;
    ok = report.Write(
        Document(), [&out](std::string_view bytes) { return out.append(bytes), true; }, error);
    EXPECT_TRUE(ok) << error;
    return out;
}

}  // namespace

// A spooled report writes exactly what the same events kept in memory and printed whole would give,
// with its spool in a file or (no temporary folder) in memory, for no event, one, and many odd ones.
TEST(Report, SpooledEventsAreWrittenAsKeptOnesPrint) {
    const std::vector<json> odd = {
        {{"kind", "place"}, {"ok", true}, {"tile", json::array({2, 3})}, {"price", 40}},
        {{"kind", "asset"}, {"file", "Sounds/a \"b\".wav"}, {"reason", "line one\nline two\t\\"}},
        {{"kind", "nested"}, {"a", {{"b", {{"c", json::array({json::object(), json::array(), 1.5})}}}}}},
        {{"kind", "empty"}, {"o", json::object()}, {"s", ""}, {"n", nullptr}},
        {{"kind", "text"}, {"name", "\"events\": []"}, {"unicode", "\xc3\xa9\xe2\x82\xac"}},
    };
    // Bytes that are not UTF-8 print as U+FFFD, kept or spooled, instead of stopping the report.
    const json notUtf8 = {{"kind", "asset"}, {"file", "/home/caf\xe9/Sounds/plop1"}};
    std::vector<json> many;
    for (int i = 0; i < 3000; ++i)
        many.push_back({{"kind", "coin"}, {"qty", i}, {"pad", std::string(40, 'p')}});
    const std::vector<std::vector<json>> cases = {{}, {odd[0]}, odd, many, {notUtf8}};
    skerry_test::TempDir dir;
    const std::string notAFolder = (dir.Path() / "file").string();
    std::ofstream(notAFolder) << "x";
    for (const std::optional<std::string>& tmp : {std::optional<std::string>(), std::optional(notAFolder)}) {
        skerry_test::ScopedEnv env("TMPDIR", tmp);
        for (size_t c = 0; c < cases.size(); ++c) {
            SCOPED_TRACE("case " + std::to_string(c) + (tmp ? ", spool in memory" : ", spool in a file"));
            Report kept;
            LogAll(kept, cases[c]);
            json whole = Document();
            whole["events"] = kept.Events();
            const std::string expected = whole.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
            Report spooled;
            spooled.SetEventStore(Report::EventStore::Spooled);
            LogAll(spooled, cases[c]);
            EXPECT_TRUE(spooled.Events().empty());
            EXPECT_EQ(spooled.EventCount(), static_cast<long>(cases[c].size()));
            bool ok = false;
            EXPECT_EQ(Written(spooled, ok), expected);
            // Written twice, the same: reading the spool back leaves it as it was.
            EXPECT_EQ(Written(spooled, ok), expected);
            EXPECT_EQ(Written(kept, ok), expected);
        }
    }
    Report kept;
    LogAll(kept, {notUtf8});
    bool ok = false;
    EXPECT_NE(Written(kept, ok).find("/home/caf\xef\xbf\xbd/Sounds/plop1"), std::string::npos);
}

// A temporary folder that fills up while the run plays (here: the file size limit, which the system
// enforces on the spool's own writes as a full disk would) moves the rest of the spool to memory, and
// the report is still written whole.
TEST(Report, SpoolFileThatCannotTakeMoreKeepsTheRestInMemory) {
    std::vector<json> many;
    for (int i = 0; i < 4000; ++i)
        many.push_back({{"kind", "coin"}, {"qty", i}, {"pad", std::string(40, 'p')}});
    Report kept;
    LogAll(kept, many);
    json whole = Document();
    whole["events"] = kept.Events();
    const std::string expected = whole.dump(1) + "\n";

    Report spooled;
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 100000;  // a few pieces of the spool, far less than all of it
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    spooled.SetEventStore(Report::EventStore::Spooled);
    LogAll(spooled, many);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_GT(expected.size(), 3 * small.rlim_cur);
    bool ok = false;
    EXPECT_EQ(Written(spooled, ok), expected);
    EXPECT_EQ(Written(spooled, ok), expected);
}

// Events logged before the switch go with it; a dropped store holds nothing yet the listener and the
// count see every event; a sink that refuses fails the write.
TEST(Report, StoresKeepOnlyWhatWillBeWritten) {
    Report spooled;
    LogAll(spooled, {{{"kind", "early"}}});
    spooled.SetEventStore(Report::EventStore::Spooled);
    spooled.LogEvent("late");
    bool ok = false;
    json got = json::parse(Written(spooled, ok));
    ASSERT_EQ(got["events"].size(), 2u);
    EXPECT_EQ(got["events"][0]["kind"], "early");
    EXPECT_EQ(got["events"][1]["kind"], "late");

    Report dropped;
    dropped.SetEventStore(Report::EventStore::Dropped);
    int heard = 0;
    dropped.SetListener([&heard](const json& e) { heard += e["kind"] == "coin"; });
    for (int i = 0; i < 500; ++i) dropped.LogEvent(i % 2 ? "coin" : "place");
    EXPECT_EQ(heard, 250);
    EXPECT_EQ(dropped.EventCount(), 500);
    EXPECT_TRUE(dropped.Events().empty());
    EXPECT_EQ(json::parse(Written(dropped, ok))["events"], json::array());

    std::string error;
    EXPECT_FALSE(spooled.Write(
        Document(), [](std::string_view) { return false; }, error));
    EXPECT_FALSE(error.empty());
}
