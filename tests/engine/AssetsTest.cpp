// Assets by path: resolution, refusal of escaping paths, JSON errors, typed cache.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <new>

#include <nlohmann/json.hpp>

#include "engine/Assets.h"
#include "engine/FileLimits.h"
#include "support/EngineFixture.h"

using engine::Assets;
using skerry_test::TempDir;

namespace {
struct Counted {
    static int s_loads;
    int Value = 0;
    static std::shared_ptr<Counted> LoadAsset(Assets& a, const std::string& path, std::string& error) {
        // Counted before the read, so a load that fails counts too; the failure test needs this to
        // see 1 after fifty asks.
        ++s_loads;
        nlohmann::json j = a.ReadJson(path, error);
        // A bad file comes back as a discarded value, not an exception, and ReadJson has already
        // written the reason.
        if (j.is_discarded()) return nullptr;
        auto c = std::make_shared<Counted>();
        c->Value = j.value("value", 0);
        return c;
    }
};
int Counted::s_loads = 0;

// An asset whose loader runs out of memory, as a huge picture or sound may under a memory limit.
struct Greedy {
    static std::shared_ptr<Greedy> LoadAsset(Assets&, const std::string&, std::string&) {
        throw std::bad_alloc();
    }
};
}  // namespace

TEST(AssetsTest, ResolvesRelativePathsAndRefusesEscapes) {
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Map");
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is looked up.
    std::ofstream(dir.Path() / "Map" / "Map_Start.json") << "{}";
    // This file really exists, so "../outside" cannot be refused merely because nothing is there.
    // It lies beside the temporary folder, not in it, hence the removal by hand at the end.
    std::ofstream(dir.Path().parent_path() / "outside.json") << "{}";
    Assets assets(dir.Path());
    std::string error;
    EXPECT_EQ(assets.Resolve("Map/Map_Start", {".json"}, error), dir.Path() / "Map" / "Map_Start.json");
    // "Map/../../outside" starts inside the root, but its second ".." climbs above it. The empty
    // path is refused as well; it does not stand for the root.
    for (const char* bad : {"../outside", "/etc/passwd", "Map/../../outside", ""}) {
        error.clear();
        EXPECT_TRUE(assets.Resolve(bad, {".json"}, error).empty()) << bad;
        EXPECT_FALSE(error.empty()) << bad;
        // Cleared again so that the next check sees only what ResolveFolder wrote.
        error.clear();
        EXPECT_TRUE(assets.ResolveFolder(bad, error).empty()) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    EXPECT_EQ(assets.ResolveFolder("Map", error), dir.Path() / "Map");
    std::filesystem::remove(dir.Path().parent_path() / "outside.json");
}

TEST(AssetsTest, MalformedJsonNamesFileLineAndColumn) {
    TempDir dir;
    // The stray bracket stands on the third line of this text, which is where the ":3:" below
    // comes from.
    std::ofstream(dir.Path() / "Broken.json") << "{\n  \"a\": 1,\n  \"b\": ]\n}";
    Assets assets(dir.Path());
    std::string error;
    EXPECT_TRUE(assets.ReadJson("Broken", error).is_discarded());
    EXPECT_NE(error.find("Broken.json:3:"), std::string::npos) << error;

    // Valid syntax the library cannot hold must not escape as an exception either.
    std::ofstream(dir.Path() / "Huge.json") << R"({"rate": 1e400})";
    error.clear();
    EXPECT_TRUE(assets.ReadJson("Huge", error).is_discarded());
    // 1e400 is beyond the range of a double. This message gives no line or column: the reason
    // follows the file name directly.
    EXPECT_NE(error.find("Huge.json: not valid JSON"), std::string::npos) << error;
}

// A name that is there but is no file says what it is, read by path or through the assets, rather than
// "not found", "not valid JSON" or a wait for a pipe's writer.
TEST(AssetsTest, NamesThatAreNoFilesSayWhatTheyAre) {
    namespace fs = std::filesystem;
    TempDir dir;
    fs::create_directories(dir.Path() / "Folder.json");
    ASSERT_EQ(::mkfifo((dir.Path() / "Pipe.json").c_str(), 0600), 0);
    fs::create_symlink("Loop.json", dir.Path() / "Loop.json");
    std::ofstream(dir.Path() / "Good.json") << "{}";
    struct Case {
        const char* name;
        const char* says;  // what follows the file's name
    } cases[] = {
        {"Folder", ": is a directory"},
        {"Pipe", ": is a named pipe, not a file"},
        {"Loop", ": cannot be read (too many levels of symbolic links)"},
        {"Missing", ": file not found"},
    };
    Assets assets(dir.Path());
    for (const Case& c : cases) {
        const fs::path file = dir.Path() / (std::string(c.name) + ".json");
        std::string error;
        EXPECT_TRUE(assets.ReadJson(c.name, error).is_discarded()) << c.name;
        EXPECT_EQ(error, file.string() + c.says);
        // By path, a missing file is the system's "no such file"; a pipe read by path is left to the
        // program's own runs, which have a time limit should it be opened and waited on.
        if (std::string(c.name) == "Missing" || std::string(c.name) == "Pipe") continue;
        std::string text;
        error.clear();
        EXPECT_FALSE(Assets::ReadText(file, text, error)) << c.name;
        EXPECT_EQ(error, file.string() + c.says);
    }
    std::string text;
    std::string error;
    EXPECT_TRUE(Assets::ReadText(dir.Path() / "Good.json", text, error)) << error;
    EXPECT_EQ(text, "{}");
}

TEST(AssetsTest, TypedLoadsAreCachedAndFailuresReturnNull) {
    TempDir dir;
    std::ofstream(dir.Path() / "Five.json") << R"({"value": 5})";
    Assets assets(dir.Path());
    Counted::s_loads = 0;
    auto a = assets.Load<Counted>("Five");
    auto b = assets.Load<Counted>("Five");
    ASSERT_TRUE(a);
    // Compares the pointers, so both asks must give the same object, not two equal ones.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->Value, 5);
    EXPECT_EQ(Counted::s_loads, 1);
    std::string error;
    EXPECT_EQ(assets.Load<Counted>("Nope", error), nullptr);
    EXPECT_NE(error.find("Nope.json"), std::string::npos);
}

TEST(AssetsTest, LinksStayInsideTheAssetsFolder) {
    TempDir dir;
    namespace fs = std::filesystem;
    // The root is one level below the temporary folder, which leaves room for real files that are
    // outside the assets but still get cleared up with the test's own folder.
    const fs::path root = dir.Path() / "assets";
    fs::create_directories(root / "Effects");
    fs::create_directories(root / "Shared");
    fs::create_directories(dir.Path() / "elsewhere");
    std::ofstream(root / "Shared" / "Puff.json") << R"({"value": 1})";
    std::ofstream(dir.Path() / "secret.json") << R"({"value": 2})";
    std::ofstream(dir.Path() / "elsewhere" / "Hit.json") << R"({"value": 3})";
    // A relative target is followed from the folder of the link, so this leads from Effects to
    // Shared without leaving the root.
    fs::create_symlink("../Shared/Puff.json", root / "Effects" / "Puff.json");  // inside: fine
    fs::create_symlink(dir.Path() / "secret.json", root / "Effects" / "Death.json");
    fs::create_directory_symlink(dir.Path() / "elsewhere", root / "Linked");
    // The root itself may be reached through a link.
    fs::create_directory_symlink(root, dir.Path() / "root-link");
    // With the root itself a link, a file's real path does not begin with the path given here, so
    // the inside check has to hold for the root's real location too.
    Assets assets(dir.Path() / "root-link");
    std::string error;
    auto puff = assets.Load<Counted>("Effects/Puff", error);
    ASSERT_TRUE(puff) << error;
    EXPECT_EQ(puff->Value, 1);
    struct Case {
        const char* path;
        const char* names;
    } refused[] = {{"Effects/Death", "Effects/Death.json"}, {"Linked/Hit", "Linked/Hit.json"}};
    for (const Case& c : refused) {
        error.clear();
        EXPECT_FALSE(assets.Load<Counted>(c.path, error)) << c.path;
        // The error names the path that was asked for, not the target of the link.
        EXPECT_NE(error.find(c.names), std::string::npos) << error;
        EXPECT_NE(error.find("outside the assets folder"), std::string::npos) << error;
    }
    error.clear();
    EXPECT_TRUE(assets.ResolveFolder("Linked", error).empty());
    EXPECT_NE(error.find("outside the assets folder"), std::string::npos) << error;
}

TEST(AssetsTest, AFailedLoadIsReportedOnceAndReadAgainOnlyWhenItsFileChanges) {
    TempDir dir;
    namespace fs = std::filesystem;
    const fs::path file = dir.Path() / "Broken.json";
    std::ofstream(file) << R"({"value": 1e400})";
    Assets assets(dir.Path());
    std::vector<std::string> reported;
    assets.SetFailureListener([&](const std::string& m) { reported.push_back(m); });
    Counted::s_loads = 0;
    // Each ask starts with an empty string and must still get the reason, although the file is
    // read only for the first.
    for (int i = 0; i < 50; ++i) {
        std::string error;
        EXPECT_FALSE(assets.Load<Counted>("Broken", error));
        EXPECT_NE(error.find("Broken.json"), std::string::npos) << error;
    }
    EXPECT_EQ(Counted::s_loads, 1);
    // An ASSERT, since the next line indexes the list.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("Broken.json"), std::string::npos);
    // Mended, the file is read at the next ask.
    std::ofstream(file) << R"({"value": 7})";
    auto mended = assets.Load<Counted>("Broken");
    ASSERT_TRUE(mended);
    EXPECT_EQ(mended->Value, 7);
    // Fifty failed asks cost one read and the mended file one more.
    EXPECT_EQ(Counted::s_loads, 2);
    // A listener set late still hears of what was reported before it.
    Assets later(dir.Path());
    EXPECT_FALSE(later.Load<Counted>("Missing"));
    std::vector<std::string> heard;
    later.SetFailureListener([&](const std::string& m) { heard.push_back(m); });
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NE(heard[0].find("Missing.json: file not found"), std::string::npos) << heard[0];
}

TEST(AssetsTest, RunningOutOfMemoryWhileLoadingRefusesThatAssetByName) {
    TempDir dir;
    Assets assets(dir.Path());
    std::vector<std::string> reported;
    assets.SetFailureListener([&](const std::string& m) { reported.push_back(m); });
    std::string error;
    EXPECT_EQ(assets.Load<Greedy>("Sounds/Music", error), nullptr);
    EXPECT_EQ(error.rfind("Sounds/Music: ", 0), 0u) << error;
    EXPECT_NE(error.find("memory"), std::string::npos) << error;
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], error);
}

// Every text the game reads stops at its kind's limit: a file over it is refused unmeasured, and what
// has no size (a pipe, a device) is read up to the limit and no further.
TEST(AssetsTest, TextIsReadUpToItsLimitAndRefusedBeyond) {
    namespace fs = std::filesystem;
    TempDir dir;
    const fs::path file = dir.Path() / "Ten.json";
    std::ofstream(file) << "0123456789";
    std::string text, error;
    EXPECT_TRUE(Assets::ReadText(file, text, error, 10)) << error;
    EXPECT_EQ(text, "0123456789");
    EXPECT_FALSE(Assets::ReadText(file, text, error, 9));
    EXPECT_EQ(error, file.string() + ": refused, it is bigger than 9 bytes");

    // The default limit is the JSON data's (a sparse file: nothing is written).
    const fs::path big = dir.Path() / "Big.json";
    std::ofstream(big) << "{}";
    fs::resize_file(big, engine::FileLimits::k_Json + 1);
    EXPECT_FALSE(Assets::ReadText(big, text, error));
    EXPECT_EQ(error, big.string() + ": refused, it is bigger than 16 MiB");
    EXPECT_TRUE(text.empty());

    // A device that never ends, a pipe that may never be written, a folder: none is a file to read,
    // and none is opened.
    EXPECT_FALSE(Assets::ReadText("/dev/zero", text, error));
    EXPECT_EQ(error, "/dev/zero: is a device, not a file");
    EXPECT_TRUE(text.empty());
    const fs::path fifo = dir.Path() / "pipe.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(Assets::ReadText(fifo, text, error));
    EXPECT_EQ(error, fifo.string() + ": is a named pipe, not a file");
    EXPECT_FALSE(Assets::ReadText(dir.Path(), text, error));
    EXPECT_EQ(error, dir.Path().string() + ": is a directory");
}
