// `cmake --install` into a fresh prefix: the program, its assets, the desktop entry and the icon land
// in their usual places, and the installed program finds its assets there and plays.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/EngineFixture.h"
#include "support/RunProgram.h"

namespace {

namespace fs = std::filesystem;

// `p` in double quotes, for the shell.
std::string Quoted(const std::string& p) {
    std::string out;
    out += '"';
    out += p;
    out += '"';
    return out;
}

TEST(InstallTest, TheInstalledProgramFindsItsAssetsAndPlays) {
    skerry_test::TempDir dir;
    const fs::path prefix = dir.Path() / "prefix";
    const fs::path build = fs::path(SKERRY_EXECUTABLE).parent_path();
    std::string install = Quoted(SKERRY_CMAKE) + " --install " + Quoted(build.string()) + " --prefix " +
                          Quoted(prefix.string()) + " >" + Quoted((dir.Path() / "install.log").string()) +
                          " 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << skerry_test::ReadAll(dir.Path() / "install.log");

    for (const char* file :
         {"bin/skerry", "share/skerry/assets/Atlas/UI.json", "share/skerry/assets/Atlas/Icon.png",
          "share/skerry/assets/Map/Map_Start.json", "share/applications/skerry.desktop",
          "share/icons/hicolor/256x256/apps/skerry.png"})
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    std::string desktop = skerry_test::ReadAll(prefix / "share/applications/skerry.desktop");
    EXPECT_NE(desktop.find("\nExec=skerry\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nIcon=skerry\n"), std::string::npos) << desktop;

    // Moved away from the build, the program has only the prefix's assets to find.
    const fs::path report = dir.Path() / "report.json";
    std::string run = Quoted((prefix / "bin/skerry").string()) + " --headless --seconds 3 --seed 3 --out " +
                      Quoted(report.string()) + " >" + Quoted((dir.Path() / "run.log").string()) + " 2>&1";
    int status = std::system(run.c_str());
    std::string log = skerry_test::ReadAll(dir.Path() / "run.log");
    ASSERT_EQ(status, 0) << log;
    EXPECT_EQ(log, "");
    nlohmann::json r = nlohmann::json::parse(skerry_test::ReadAll(report));
    EXPECT_EQ(r["frames"], 90);
    // The game scene loaded and its map arrived: the art and the map template were read.
    EXPECT_EQ(r["final"]["scene"], "1_Game");
    EXPECT_FALSE(r["final"]["tiles"].empty());
}

}  // namespace
