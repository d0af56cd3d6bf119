// Whole runs on damaged assets folders: a game that cannot start says why and exits 3; a missing or
// damaged asset the game can do without is reported once, by name, and the game goes on.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "support/EngineFixture.h"
#include "support/RunProgram.h"
#include "support/ScopedEnv.h"

namespace fs = std::filesystem;
using skerry_test::ReadAll;
using skerry_test::RunSkerry;
using skerry_test::TempDir;

namespace {

// A private copy of the real assets, to be spoiled by a test.
fs::path OwnAssets(const TempDir& dir) {
    fs::path root = dir.Path() / "assets";
    skerry_test::ShareAssets(SKERRY_TEST_ASSETS, root);
    return root;
}

// Replaces a shared file by `text` (never writing into the shared copy).
void Spoil(const fs::path& file, const std::string& text) {
    fs::remove(file);
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

std::vector<nlohmann::json> Events(const nlohmann::json& report, const std::string& kind) {
    std::vector<nlohmann::json> out;
    for (const auto& e : report["events"])
        if (e["kind"] == kind) out.push_back(e);
    return out;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

// Runs a game on `assets` (under the shell prefix `env`, with the further options `args`) that must not
// start: exit 3, said on stderr, and its report at `out` with one error event, which `errors` gets.
void RunThatCannotStart(const std::string& name, const fs::path& assets, const fs::path& out,
                        const std::string& env, nlohmann::json& report, std::vector<nlohmann::json>& errors,
                        const std::string& args = "") {
    auto run = RunSkerry(
        "--headless --seconds 3 --assets " + assets.string() + " --out " + out.string() + " " + args, {},
        env);
    EXPECT_EQ(run.status, 3) << name << "\n" << run.output;
    EXPECT_NE(run.output.find("the game cannot start"), std::string::npos) << name << "\n" << run.output;
    ASSERT_TRUE(fs::exists(out)) << name;
    report = nlohmann::json::parse(ReadAll(out));
    errors = Events(report, "error");
    ASSERT_EQ(errors.size(), 1u) << name << "\n" << report["events"].dump();
}

TEST(BrokenAssetsTest, AGameThatCannotStartSaysWhyInTheReportAndExitsThree) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> spoil;
        const char* file;       // in the error event's file
        std::string env = "";   // the program's environment
        std::string args = "";  // further options ("@" is the test's folder)
    } cases[] = {
        {"no run of islands", [](const fs::path& a) { fs::remove(a / "Map" / "Run.json"); }, "Map/Run.json"},
        {"a run listing a missing map",
         [](const fs::path& a) { Spoil(a / "Map" / "Run.json", R"({"islands": [{"map": "Map/Gone"}]})"); },
         "Map/Gone"},
        {"a map's own draw list missing",
         [](const fs::path& a) {
             auto map = nlohmann::json::parse(ReadAll(a / "Map" / "Map.json"));
             map["drawList"] = "DrawList_Gone";
             Spoil(a / "Map" / "Map.json", map.dump());
         },
         "Pieces/DrawList_Gone"},
        {"--map naming neither a listed map nor a file", [](const fs::path&) {}, "Map/Elsewhere", "",
         "--map Map/Elsewhere"},
        {"--map naming a broken map file",
         [](const fs::path& a) { Spoil(a.parent_path() / "bad.json", "[oops"); }, "bad.json", "",
         "--map @/bad.json"},
        {"no first map", [](const fs::path& a) { fs::remove(a / "Map" / "Map_Start.json"); },
         "Map_Start.json"},
        {"a refused second map", [](const fs::path& a) { Spoil(a / "Map" / "Map.json", "[oops"); },
         "Map/Map.json"},
        {"no game atlas", [](const fs::path& a) { fs::remove(a / "Atlas" / "Game.json"); },
         "Atlas/Game.json"},
        {"a damaged interface atlas",
         [](const fs::path& a) { Spoil(a / "Atlas" / "UI.json", "{\"texture\": 1e400}"); }, "Atlas/UI.json"},
        {"an empty assets folder",
         [](const fs::path& a) {
             fs::remove_all(a);
             fs::create_directories(a);
         },
         "assets"},
        // No font anywhere: fontconfig knows none and the font folders are empty.
        {"no font",
         [](const fs::path& a) { Spoil(a.parent_path() / "fonts.conf", "<fontconfig></fontconfig>"); },
         "font", "env FONTCONFIG_FILE=@/fonts.conf HOME=@/home XDG_DATA_HOME=@/data XDG_DATA_DIRS=@/data"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        fs::path assets = OwnAssets(dir);
        c.spoil(assets);
        const fs::path out = dir.Path() / "report.json";
        std::string env = c.env, args = c.args;
        for (std::string* text : {&env, &args})
            for (size_t at = text->find('@'); at != std::string::npos; at = text->find('@', at + 1))
                text->replace(at, 1, dir.Path().string());
        nlohmann::json report;
        std::vector<nlohmann::json> errors;
        ASSERT_NO_FATAL_FAILURE(RunThatCannotStart(c.name, assets, out, env, report, errors, args));
        EXPECT_NE(errors[0]["file"].get<std::string>().find(c.file), std::string::npos) << errors[0].dump();
        EXPECT_FALSE(errors[0]["reason"].get<std::string>().empty());
        EXPECT_EQ(report["frames"], 0) << c.name << ": it ran";
    }
}

// The shop's draw list and the pieces it names are needed by every game: each way of spoiling them
// stops the game before its first frame, as a missing map does, instead of an empty shop.
TEST(BrokenAssetsTest, ABrokenDrawListOrPieceStopsTheGame) {
    const fs::path list = fs::path("Pieces") / "DrawList.json";
    const fs::path single = fs::path("Pieces") / "Single.json";
    struct Case {
        const char* name;
        fs::path file;     // spoiled, or removed when `text` is null
        const char* text;  // the file's new text
        const char* said;  // in the error event's file
    } cases[] = {
        {"no draw list", list, nullptr, "Pieces/DrawList.json"},
        {"an empty file", list, "", "Pieces/DrawList.json"},
        {"not JSON", list, "{\"draws\": [", "Pieces/DrawList.json"},
        {"a list, not an object", list, "[]", "Pieces/DrawList.json"},
        {"no draws", list, "{}", "Pieces/DrawList.json"},
        {"no entry", list, R"({"draws": []})", "Pieces/DrawList.json"},
        {"draws not a list", list, R"({"draws": 3})", "Pieces/DrawList.json"},
        {"an entry not an object", list, R"({"draws": ["Single"]})", "Pieces/DrawList.json"},
        {"an entry without B", list, R"({"draws": [{"A": "Single"}]})", "Pieces/DrawList.json"},
        {"an unknown field", list, R"({"draws": [{"A": "Single", "B": "Single", "C": "Single"}]})",
         "Pieces/DrawList.json"},
        {"a piece unknown", list, R"({"draws": [{"A": "Single", "B": "Nothing"}]})", "Pieces/DrawList.json"},
        {"a path for a name", list, R"({"draws": [{"A": "Pieces/Single.json", "B": "Single"}]})",
         "Pieces/DrawList.json"},
        {"a number for a name", list, R"({"draws": [{"A": 1, "B": "Single"}]})", "Pieces/DrawList.json"},
        {"a number too big", list, R"({"draws": [{"A": "Single", "B": "Single"}], "x": 1e400})",
         "Pieces/DrawList.json"},
        {"a named piece missing", single, nullptr, "Pieces/DrawList.json"},
        {"a named piece damaged", single, R"({"cells": ["...", "...", "..."]})", "Pieces/DrawList.json"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        fs::path assets = OwnAssets(dir);
        if (c.text)
            Spoil(assets / c.file, c.text);
        else
            fs::remove(assets / c.file);
        const fs::path out = dir.Path() / "report.json";
        nlohmann::json report;
        std::vector<nlohmann::json> errors;
        ASSERT_NO_FATAL_FAILURE(RunThatCannotStart(c.name, assets, out, "", report, errors));
        EXPECT_NE(errors[0]["file"].get<std::string>().find(c.said), std::string::npos)
            << c.name << ": " << errors[0].dump();
        EXPECT_FALSE(errors[0]["reason"].get<std::string>().empty());
        // The piece at fault is named, not only the list that names it.
        if (c.file == single) {
            EXPECT_NE(errors[0]["reason"].get<std::string>().find("Single"), std::string::npos)
                << errors[0].dump();
        }
        EXPECT_EQ(report["frames"], 0) << c.name << ": it ran";
    }
}

// A window asked for --out writes the same report when the game cannot start, beside its message box
// (SDL's invisible driver stands in for a display; it shows no box).
TEST(BrokenAssetsTest, AWindowThatCannotStartWritesItsReportToo) {
    TempDir dir;
    const fs::path assets = dir.Path() / "assets";
    fs::create_directories(assets);
    const fs::path out = dir.Path() / "report.json";
    skerry_test::ScopedEnv display("DISPLAY", ":1999");
    skerry_test::ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    auto run = RunSkerry("--seconds 3 --assets " + assets.string() + " --out " + out.string());
    EXPECT_EQ(run.status, 3) << run.output;
    ASSERT_TRUE(fs::exists(out)) << run.output;
    auto errors = Events(nlohmann::json::parse(ReadAll(out)), "error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["file"], assets.string());
}

// The scripted loss of the first map (times of the program: the game starts 1.1 s in).
const char* const k_Lose = R"({"seed": 3, "seconds": 31.1, "actions": [
    {"at": 4.6, "place": {"slot": "A", "tile": [2, 2]}},
    {"at": 9.7, "place": {"slot": "A", "tile": [2, 4]}}
]})";

TEST(BrokenAssetsTest, ATroopWithNoModelFileStillFightsDiesAndTheGameIsLost) {
    TempDir dir;
    fs::path assets = OwnAssets(dir);
    fs::remove(assets / "Models" / "PlayerMelee1.json");  // the kind the ship brings
    std::ofstream(dir.Path() / "lose.json") << k_Lose;
    const fs::path out = dir.Path() / "report.json";
    auto run = RunSkerry("--headless --script " + (dir.Path() / "lose.json").string() + " --assets " +
                         assets.string() + " --out " + out.string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Count(run.output, "PlayerMelee1.json"), 1u) << run.output;
    nlohmann::json report = nlohmann::json::parse(ReadAll(out));
    auto assetEvents = Events(report, "asset");
    ASSERT_EQ(assetEvents.size(), 1u) << report["events"].dump();
    EXPECT_NE(assetEvents[0]["file"].get<std::string>().find("Models/PlayerMelee1.json"), std::string::npos);
    EXPECT_FALSE(Events(report, "death").empty());
    auto panels = Events(report, "panel");
    ASSERT_EQ(panels.size(), 1u) << "no defeat was declared";
    EXPECT_FALSE(panels[0]["win"].get<bool>());
}

// Every game of a batch meets the same broken assets: the batch says each line once, naming the first
// game (by seed) that said it, in the order that game said them, whichever game finished first.
TEST(BrokenAssetsTest, ABatchSaysWhatEveryGameSaidOnce) {
    TempDir dir;
    fs::path assets = OwnAssets(dir);
    fs::remove(assets / "Models" / "PlayerMelee1.json");
    fs::remove(assets / "Sounds" / "plop1.wav");
    auto run = RunSkerry("--headless --autoplay --games 4 --jobs 4 --seed 5 --assets " + assets.string());
    ASSERT_EQ(run.status, 0) << run.output;
    const size_t model = run.output.find("PlayerMelee1.json");
    const size_t sound = run.output.find("plop1");
    ASSERT_NE(model, std::string::npos) << run.output;
    ASSERT_NE(sound, std::string::npos) << run.output;
    EXPECT_EQ(Count(run.output, "PlayerMelee1.json"), 1u) << run.output;
    EXPECT_EQ(Count(run.output, "plop1"), 1u) << run.output;
    EXPECT_EQ(Count(run.output, "(first said by the game with seed 5)"), 2u) << run.output;
    EXPECT_LT(model, sound) << "the model is missed first, as the game starts";
}

// A game that says more than a pipe holds (every model, sound and effect missing, under a folder with
// a long name, so each line is long) still comes back to the batch with its result and its lines. The
// timeout only turns a hang into a failure.
TEST(BrokenAssetsTest, ABatchGameThatSaysMoreThanAPipeHoldsComesBack) {
    TempDir dir;
    fs::path deep = dir.Path();
    for (int i = 0; i < 14; ++i) deep /= std::string(250, 'd');
    fs::path assets = deep / "assets";
    skerry_test::ShareAssets(SKERRY_TEST_ASSETS, assets);
    for (const char* folder : {"Models", "Sounds", "Effects"})
        for (const auto& e : fs::directory_iterator(assets / folder)) fs::remove(e.path());
    const fs::path out = dir.Path() / "batch.json";
    auto run = RunSkerry("--headless --autoplay --games 2 --jobs 2 --seed 1 --assets " + assets.string() +
                             " --out " + out.string(),
                         {}, "timeout 120");
    ASSERT_EQ(run.status, 0) << run.output.substr(0, 2000);
    // Each game said this much, once over.
    EXPECT_GT(run.output.size(), 65536u);
    EXPECT_GT(Count(run.output, "(first said by the game with seed 1)"), 16u);
    nlohmann::json batch = nlohmann::json::parse(ReadAll(out));
    ASSERT_EQ(batch["games"].size(), 2u);
    for (const auto& g : batch["games"]) EXPECT_NE(g["result"], "error") << g.dump();
}

TEST(BrokenAssetsTest, MissingSoundsADamagedFontAndALinkOutAreEachReportedOnceAndTheGamePlays) {
    TempDir dir;
    fs::path assets = OwnAssets(dir);
    fs::remove(assets / "Sounds" / "plop1.wav");
    // The music a link to itself: there, but no file to read, which is not "missing".
    fs::remove(assets / "Sounds" / "Music.wav");
    fs::create_symlink("Music.wav", assets / "Sounds" / "Music.wav");
    Spoil(assets / "Fonts" / "DejaVuSans-Bold.ttf", "not a font at all");
    // An effect that leads out of the assets folder, to any file at all.
    Spoil(dir.Path() / "secret.json", R"({"anything": 1})");
    fs::remove(assets / "Effects" / "Death.json");
    fs::create_symlink(dir.Path() / "secret.json", assets / "Effects" / "Death.json");
    fs::copy_file(assets / "Sounds" / "swoop.wav", dir.Path() / "swoop.wav");
    fs::remove(assets / "Sounds" / "swoop.wav");
    fs::create_symlink(dir.Path() / "swoop.wav", assets / "Sounds" / "swoop.wav");
    Spoil(assets / "Sounds" / "victory.wav", "RIFF and nothing else");
    const fs::path out = dir.Path() / "report.json";
    auto run = RunSkerry("--headless --seconds 12 --seed 3 --assets " + assets.string() + " --out " +
                         out.string() + " --screenshot 11:" + (dir.Path() / "shot.png").string());
    ASSERT_EQ(run.status, 0) << run.output;
    nlohmann::json report = nlohmann::json::parse(ReadAll(out));
    auto assetEvents = Events(report, "asset");
    for (const char* name : {"Sounds/plop1", "Sounds/Music", "Sounds/swoop.wav", "Sounds/victory.wav",
                             "Fonts/DejaVuSans-Bold.ttf", "Effects/Death.json"}) {
        EXPECT_EQ(Count(run.output, name), 1u) << name << "\n" << run.output;
        int events = 0;
        for (const auto& e : assetEvents)
            events += e["file"].get<std::string>().find(name) != std::string::npos;
        EXPECT_EQ(events, 1) << name << "\n" << report["events"].dump();
    }
    EXPECT_NE(run.output.find("outside the assets folder"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Sounds/plop1: missing (no .wav or .ogg file of that name); it stays silent"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Sounds/Music.wav: cannot be read (too many levels of symbolic links); it "
                              "stays silent"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(Events(report, "error").empty());
    EXPECT_GT(report["frames"].get<int>(), 300);
    EXPECT_TRUE(fs::exists(dir.Path() / "shot.png")) << "the system's font should have served";
}

// Each kind of file has a size limit, and a file beyond it is refused unread, by name (a device such as
// a script that never ends is no file at all, and is refused before it is opened): a map the game cannot
// start without, and a font and a sound it can do without (sparse files: the test writes almost nothing).
TEST(BrokenAssetsTest, FilesBeyondTheirKindsLimitAreRefusedByName) {
    TempDir dir;
    auto endless = RunSkerry("--headless --script /dev/zero");
    EXPECT_EQ(endless.status, 2) << endless.output;
    EXPECT_NE(endless.output.find("/dev/zero: is a device, not a file"), std::string::npos) << endless.output;

    fs::path assets = OwnAssets(dir);
    // Grows a private copy of `file` (made when there is none), keeping the original beside it.
    auto grow = [&](const fs::path& file, std::uintmax_t size) {
        if (!fs::exists(file)) Spoil(file, "x");
        fs::copy_file(file, file.string() + ".kept");
        fs::remove(file);
        fs::copy_file(file.string() + ".kept", file);
        fs::resize_file(file, size);
    };
    const fs::path out = dir.Path() / "report.json";
    grow(assets / "Map" / "Map.json", (16u << 20) + 1);
    auto map = RunSkerry("--headless --seconds 3 --assets " + assets.string() + " --out " + out.string());
    EXPECT_EQ(map.status, 3) << map.output;
    auto errors = Events(nlohmann::json::parse(ReadAll(out)), "error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0]["file"].get<std::string>().find("Map/Map.json"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[0]["reason"], "refused, it is bigger than 16 MiB");

    fs::rename(assets / "Map" / "Map.json.kept", assets / "Map" / "Map.json");
    grow(assets / "Fonts" / "DejaVuSans-Bold.ttf", (32u << 20) + 1);
    grow(assets / "Sounds" / "plop1.wav", (64u << 20) + 1);
    auto run = RunSkerry("--headless --seconds 3 --assets " + assets.string() + " --out " + out.string());
    ASSERT_EQ(run.status, 0) << run.output;
    auto assetEvents = Events(nlohmann::json::parse(ReadAll(out)), "asset");
    for (const char* said : {"Fonts/DejaVuSans-Bold.ttf: refused, it is bigger than 32 MiB",
                             "Sounds/plop1.wav: refused, it is bigger than 64 MiB"}) {
        EXPECT_EQ(Count(run.output, said), 1u) << said << "\n" << run.output;
        int events = 0;
        for (const auto& e : assetEvents)
            events += (e["file"].get<std::string>() + ": " + e["reason"].get<std::string>()).find(said) !=
                      std::string::npos;
        EXPECT_EQ(events, 1) << said;
    }
}

// A map legend naming island art the atlas lacks still plays, with the placeholder drawn, and says so
// once, by name.
TEST(BrokenAssetsTest, ALegendsSpriteTheAtlasLacksIsReportedOnce) {
    TempDir dir;
    fs::path assets = OwnAssets(dir);
    const fs::path map = assets / "Map" / "Map_Start.json";
    std::string text = ReadAll(map);
    const std::string from = R"("[": {"type": "land", "sprite": "2x2")";
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << "the first map changed";
    text.replace(at, from.size(), R"("[": {"type": "land", "sprite": "7x7")");
    Spoil(map, text);
    const fs::path out = dir.Path() / "report.json";
    auto run =
        RunSkerry("--headless --seconds 5 --seed 3 --assets " + assets.string() + " --out " + out.string());
    ASSERT_EQ(run.status, 0) << run.output;
    nlohmann::json report = nlohmann::json::parse(ReadAll(out));
    auto assetEvents = Events(report, "asset");
    // The island and its back, each by its own name.
    ASSERT_EQ(assetEvents.size(), 2u) << report["events"].dump();
    EXPECT_EQ(Count(run.output, "has no sprite \"7x7"), 2u) << run.output;
    for (const char* sprite : {"\"7x7_01_0\"", "\"7x7_back_0\""}) {
        EXPECT_EQ(Count(run.output, sprite), 1u) << sprite << "\n" << run.output;
        int events = 0;
        for (const auto& e : assetEvents)
            events += e["file"].get<std::string>().find("Atlas/Islands.json") != std::string::npos &&
                      e["reason"].get<std::string>().find(sprite) != std::string::npos;
        EXPECT_EQ(events, 1) << sprite;
    }
}
