// Assets by path: resolution, refusal of escaping paths, JSON errors, typed cache.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Assets.h"
#include "support/EngineFixture.h"

using engine::Assets;
using skerry_test::TempDir;

namespace {
struct Counted {
    static int s_loads;
    int Value = 0;
    static std::shared_ptr<Counted> LoadAsset(Assets& a, const std::string& path, std::string& error) {
        ++s_loads;
        nlohmann::json j = a.ReadJson(path, error);
        if (j.is_discarded()) return nullptr;
        auto c = std::make_shared<Counted>();
        c->Value = j.value("value", 0);
        return c;
    }
};
int Counted::s_loads = 0;
}  // namespace

TEST(AssetsTest, ResolvesRelativePathsAndRefusesEscapes) {
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Map");
    std::ofstream(dir.Path() / "Map" / "Map_Start.json") << "{}";
    std::ofstream(dir.Path().parent_path() / "outside.json") << "{}";
    Assets assets(dir.Path());
    std::string error;
    EXPECT_EQ(assets.Resolve("Map/Map_Start", {".json"}, error), dir.Path() / "Map" / "Map_Start.json");
    for (const char* bad : {"../outside", "/etc/passwd", "Map/../../outside", ""}) {
        error.clear();
        EXPECT_TRUE(assets.Resolve(bad, {".json"}, error).empty()) << bad;
        EXPECT_FALSE(error.empty()) << bad;
        error.clear();
        EXPECT_TRUE(assets.ResolveFolder(bad, error).empty()) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    EXPECT_EQ(assets.ResolveFolder("Map", error), dir.Path() / "Map");
    std::filesystem::remove(dir.Path().parent_path() / "outside.json");
}

TEST(AssetsTest, MalformedJsonNamesFileLineAndColumn) {
    TempDir dir;
    std::ofstream(dir.Path() / "Broken.json") << "{\n  \"a\": 1,\n  \"b\": ]\n}";
    Assets assets(dir.Path());
    std::string error;
    EXPECT_TRUE(assets.ReadJson("Broken", error).is_discarded());
    EXPECT_NE(error.find("Broken.json:3:"), std::string::npos) << error;

    // Valid syntax the library cannot hold must not escape as an exception either.
    std::ofstream(dir.Path() / "Huge.json") << R"({"rate": 1e400})";
    error.clear();
    EXPECT_TRUE(assets.ReadJson("Huge", error).is_discarded());
    EXPECT_NE(error.find("Huge.json: not valid JSON"), std::string::npos) << error;
}

TEST(AssetsTest, TypedLoadsAreCachedAndFailuresReturnNull) {
    TempDir dir;
    std::ofstream(dir.Path() / "Five.json") << R"({"value": 5})";
    Assets assets(dir.Path());
    Counted::s_loads = 0;
    auto a = assets.Load<Counted>("Five");
    auto b = assets.Load<Counted>("Five");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->Value, 5);
    EXPECT_EQ(Counted::s_loads, 1);
    std::string error;
    EXPECT_EQ(assets.Load<Counted>("Nope", error), nullptr);
    EXPECT_NE(error.find("Nope.json"), std::string::npos);
}
