// Finding the interface font: the assets' copy, fontconfig, the font folders; damaged files passed over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "engine/Assets.h"
#include "engine/render/Fonts.h"
#include "support/EngineFixture.h"
#include "support/ScopedEnv.h"

namespace fs = std::filesystem;
using engine::Fonts;
using skerry_test::ScopedEnv;
using skerry_test::TempDir;

// Looks for the interface font in two ways, and both need that font installed on the machine. One
// test calls Fonts::Find with a fake fc-match first on the PATH, and checks that the fake neither
// ran nor chose the file. The other loads Fonts through Assets from a folder whose copy is
// damaged, and checks both the report and the font used instead.
TEST(FontsTest, FontconfigIsAskedThroughItsLibraryNotAProgramFoundOnThePath) {
    TempDir dir;
    // A program that would answer with a file of its own choosing, and leave a mark if it ran.
    fs::create_directories(dir.Path() / "bin");
    fs::create_directories(dir.Path() / "planted");
    std::ofstream(dir.Path() / "planted" / Fonts::k_FileName) << "planted";
    const fs::path fake = dir.Path() / "bin" / "fc-match";
    std::ofstream(fake) << "#!/bin/sh\ntouch '" << (dir.Path() / "ran").string() << "'\nprintf '%s' '"
                        << (dir.Path() / "planted" / Fonts::k_FileName).string() << "'\n";
    // Without the execute permission a search of the PATH would pass the script over, and the test
    // would prove nothing.
    fs::permissions(fake, fs::perms::owner_all);
    std::string error;
    fs::path found;
    {
        ScopedEnv path("PATH", (dir.Path() / "bin").string() + ":/usr/bin:/bin");
        found = Fonts::Find({}, error);
    }
    // The mark shows a run even if the program's answer was then ignored.
    EXPECT_FALSE(fs::exists(dir.Path() / "ran")) << "a program was run to find the font";
    ASSERT_FALSE(found.empty()) << error;
    EXPECT_NE(found.parent_path(), dir.Path() / "planted");
    EXPECT_EQ(found.filename(), Fonts::k_FileName);
}

TEST(FontsTest, ADamagedFontInTheAssetsIsReportedOnceAndTheSystemsFontServes) {
    TempDir dir;
    fs::create_directories(dir.Path() / "Fonts");
    std::ofstream(dir.Path() / "Fonts" / Fonts::k_FileName) << "not a font";
    engine::Assets assets(dir.Path());
    std::vector<std::string> reported;
    // The listener must be set before Load, which is when the damage is found.
    assets.SetFailureListener([&](const std::string& m) { reported.push_back(m); });
    std::string error;
    auto fonts = assets.Load<Fonts>(Fonts::k_AssetPath, error);
    ASSERT_TRUE(fonts) << error;
    // Load succeeds despite the damaged copy, with a file from another folder.
    EXPECT_NE(fonts->File().parent_path(), dir.Path() / "Fonts");
    EXPECT_TRUE(fonts->At(20));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find((dir.Path() / "Fonts" / Fonts::k_FileName).string() + ": not a font"),
              std::string::npos)
        << reported[0];
}

// A label's text is drawn only into a picture of a sane size: the game's longest lines fit, and one a
// damaged font (or a runaway string) would blow up to hundreds of megabytes does not.
TEST(FontsTest, ALabelFitsUnlessItsPictureWouldBeHuge) {
    std::string error;
    fs::path file = Fonts::Find({}, error);
    ASSERT_FALSE(file.empty()) << error;
    Fonts fonts(file);
    struct Case {
        int pixelSize;
        std::string text;
        bool fits;
    };
    const Case cases[] = {
        {28, "Best run: 12 islands won", true},
        {48, "Reveals no island\nNo new pieces would follow", true},
        {12, "", true},
        {96, std::string(200, 'W'), false},         // a line wider than any screen
        {96, std::string(100, '\n') + "x", false},  // lines taller than any screen
    };
    for (const Case& c : cases) {
        TTF_Font* font = fonts.At(c.pixelSize);
        ASSERT_TRUE(font);
        EXPECT_EQ(Fonts::LabelFits(font, c.text), c.fits) << c.pixelSize << " \"" << c.text << "\"";
    }
    EXPECT_FALSE(Fonts::LabelFits(nullptr, "x"));
}
