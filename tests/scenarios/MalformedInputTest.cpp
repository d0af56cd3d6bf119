// Loaders of outside data meet thousands of damaged files: each is loaded or refused with a message,
// never a crash or an escaped exception.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <string>

#include "app/CommandLine.h"
#include "app/Script.h"
#include "engine/Assets.h"
#include "engine/ParticleEffect.h"
#include "engine/Random.h"
#include "engine/Settings.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/Texture.h"
#include "game/MapTemplate.h"
#include "game/PieceTemplate.h"
#include "game/TroopModel.h"
#include "support/EngineFixture.h"
#include "support/RunProgram.h"

namespace {

// Damages `text` a few times: a byte changed to one that matters to JSON, a byte dropped, a piece
// repeated, or the end cut off. The generator's seed makes every case reproducible.
std::string Damage(const std::string& text, engine::Random& rng) {
    // Brackets, quotes, separators, number characters, the letters of true, false and null, a
    // backslash and white space: a changed byte often alters the structure or a value instead of
    // just a letter in a name.
    static const std::string k_Bytes = "{}[],:\"0123456789-.eE truefalsn\\\n";
    std::string s = text;
    int edits = rng.Range(1, 5);
    // A cut or an erase can leave nothing, and then there is no position left to damage, so the
    // remaining edits are dropped.
    for (int i = 0; i < edits && !s.empty(); ++i) {
        // Drawn again for each edit, since the length changes. It is used as an index, which
        // relies on Range leaving out its upper bound.
        size_t at = static_cast<size_t>(rng.Range(0, static_cast<int>(s.size())));
        switch (rng.Range(0, 4)) {
            case 0:
                s[at] = k_Bytes[static_cast<size_t>(rng.Range(0, static_cast<int>(k_Bytes.size())))];
                break;
            case 1:
                s.erase(at, 1);
                break;
            case 2:
                // The copy goes in just before its source: position 1 and length 2 turn "rate"
                // into "ratate". Near the end substr gives only what is left, so no length check
                // is needed.
                s.insert(at, s.substr(at, static_cast<size_t>(rng.Range(1, 12))));
                break;
            default:
                // Keeps the bytes before the position; position 0 leaves an empty text, which the
                // loaders must cope with too.
                s.resize(at);
                break;
        }
    }
    return s;
}

// Runs `load` on `cases` damaged copies of `original`; `load` returns the error ("" when it loaded).
void Survives(const std::string& original, int cases, const std::string& mustName,
              const std::function<std::string(const std::string&)>& load) {
    // A fixed seed gives the same damaged texts in the same order on every run, so the case number
    // in a failure points to the same text next time.
    engine::Random rng(20261223);
    int refused = 0;
    for (int i = 0; i < cases; ++i) {
        std::string text = Damage(original, rng);
        std::string error;
        // An exception is caught for each case, so the failure can show the text that caused it
        // and the remaining cases still run. Such a case does not count as refused.
        try {
            error = load(text);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "case " << i << " threw: " << e.what() << "\n" << text;
            continue;
        }
        // Loading is a valid outcome: a digit swapped for another, for example, can leave a file
        // that is still correct.
        if (error.empty()) continue;
        ++refused;
        // The message must name the file at fault, as the user has nothing else to tell which of
        // many files is broken.
        EXPECT_NE(error.find(mustName), std::string::npos) << "case " << i << ": " << error;
    }
    // With 1500 cases more than 375 must be refused, with 400 more than 100. Otherwise a loader
    // that accepted everything would pass.
    EXPECT_GT(refused, cases / 4);  // the damage really does break files
}

std::string ReadFile(const std::filesystem::path& p) {
    return skerry_test::ReadAll(p);
}

TEST(MalformedInputTest, MapTemplates) {
    std::string original = ReadFile(std::filesystem::path(SKERRY_TEST_ASSETS) / "Map" / "Map_Start.json");
    // The name is only a label for messages here, since the text is handed over directly and no
    // such file is opened. The lambda turns a null result into the error and a loaded one into the
    // empty string that Survives expects.
    Survives(original, 1500, "Map/Bad.json", [](const std::string& text) {
        std::string error;
        auto t = skerry::MapTemplate::FromJson("Map/Bad.json", text, error);
        return t ? std::string() : error;
    });
}

TEST(MalformedInputTest, PieceTemplates) {
    std::string original =
        ReadFile(std::filesystem::path(SKERRY_TEST_ASSETS) / "Pieces" / "CornerLeftUp.json");
    // Works as for the maps: the name passed to FromJson and the one each error must contain have
    // to stay the same.
    Survives(original, 1500, "Pieces/Bad.json", [](const std::string& text) {
        std::string error;
        auto t = skerry::PieceTemplate::FromJson("Pieces/Bad.json", text, error);
        return t ? std::string() : error;
    });
}

TEST(MalformedInputTest, DrawLists) {
    // A private assets folder with the real pieces, so a damaged list can still name loadable ones.
    skerry_test::TempDir dir;
    std::filesystem::path root = dir.Path() / "assets";
    std::filesystem::create_directories(root / "Pieces");
    const std::filesystem::path pieces = std::filesystem::path(SKERRY_TEST_ASSETS) / "Pieces";
    // The real draw list is left out, so the lists in this folder are only the damaged ones
    // written below.
    for (const auto& entry : std::filesystem::directory_iterator(pieces))
        if (entry.path().stem() != "DrawList")
            std::filesystem::copy_file(entry.path(), root / "Pieces" / entry.path().filename());
    // One Assets serves all the cases. It must be created outside the lambda, or every case would
    // load the pieces again.
    engine::Assets assets(root);
    int n = 0;
    // A new name per case: the pieces stay cached, the list is read afresh.
    Survives(ReadFile(pieces / "DrawList.json"), 600, "Damaged_Test_", [&](const std::string& text) {
        // The counter is captured by reference and so goes up from call to call: Damaged_Test_0,
        // Damaged_Test_1 and so on. The shared start of these names is what Survives looks for in
        // the error.
        std::string name = "Damaged_Test_" + std::to_string(n++);
        std::filesystem::path damaged = root / "Pieces" / (name + ".json");
        // The temporary stream closes at the end of the statement, so the whole text is on disk
        // before Load opens it.
        std::ofstream(damaged, std::ios::trunc) << text;
        std::string error;
        bool loaded = assets.Load<skerry::DrawList>("Pieces/" + name, error) != nullptr;
        // Removed whether or not it loaded, so at most one damaged list lies in the folder at a
        // time.
        std::filesystem::remove(damaged);
        return loaded ? std::string() : error;
    });
}

TEST(MalformedInputTest, EffectsAndTroopModels) {
    // A private assets folder that shares the real art, so models still find their atlases.
    skerry_test::TempDir dir;
    std::filesystem::path root = dir.Path() / "assets";
    std::filesystem::create_directories(root / "Effects");
    std::filesystem::create_directories(root / "Models");
    skerry_test::ShareAssets(std::filesystem::path(SKERRY_TEST_ASSETS) / "Atlas", root / "Atlas");
    // Despite its name, this reads from the private folder, where the damaged files are written;
    // only the undamaged originals come from the test assets.
    engine::Assets real(root);
    const std::filesystem::path originals = SKERRY_TEST_ASSETS;
    struct Kind {
        std::string folder, original;
        // Load is a template and needs its type when compiled. Wrapping each call in a function
        // with one signature lets a single loop run both kinds.
        std::function<bool(engine::Assets&, const std::string&, std::string&)> load;
    };
    const Kind kinds[] = {
        {"Effects", "Death",
         [](engine::Assets& a, const std::string& p, std::string& e) {
             return a.Load<engine::ParticleEffectData>(p, e) != nullptr;
         }},
        {"Models", "PlayerRange2",
         [](engine::Assets& a, const std::string& p, std::string& e) {
             return a.Load<skerry::TroopModel>(p, e) != nullptr;
         }},
    };
    for (const Kind& k : kinds) {
        std::string original = ReadFile(originals / k.folder / (k.original + ".json"));
        // Starting again at 0 for each kind causes no clash in the cache, because the asset path
        // begins with the folder: Effects/Damaged_Test_0 and Models/Damaged_Test_0 are different
        // assets.
        int n = 0;
        // A new name per case: the asset cache (and the atlas the models use) stays warm.
        Survives(original, 400, "Damaged_Test_", [&](const std::string& text) {
            std::string name = "Damaged_Test_" + std::to_string(n++);
            std::filesystem::path damaged = root / k.folder / (name + ".json");
            std::ofstream(damaged, std::ios::trunc) << text;
            std::string error;
            bool loaded = k.load(real, k.folder + "/" + name, error);
            std::filesystem::remove(damaged);
            return loaded ? std::string() : error;
        });
    }
}

TEST(MalformedInputTest, ScriptsAndSettings) {
    const std::string script =
        R"({"seed": 3, "seconds": 20, "actions": [{"at": 4.5, "snapshot": "docked"}, {"at": 5, "click": [270, 480]},)"
        R"( {"at": 6, "drag": {"from": [100, 800], "to": [270, 400], "frames": 6}}]})";
    // A validator returns an empty text for a value it accepts and the reason for one it refuses.
    std::map<std::string, skerry_app::ActionValidator> kinds = {
        {"snapshot", [](const nlohmann::json& p) { return p.is_string() ? "" : "must be a name"; }},
    };
    Survives(script, 1500, "run.json", [&](const std::string& text) {
        skerry_app::Script out;
        std::string error;
        return skerry_app::ParseScript("run.json", text, kinds, out, error) ? std::string() : error;
    });

    skerry_test::TempDir dir;
    engine::Random rng(7);
    for (int i = 0; i < 300; ++i) {
        std::ofstream(dir.Path() / "settings.json", std::ios::trunc)
            << Damage(R"({"MUSIC_ON": 1, "SOUND_ON": 0})", rng);
        // The constructor hands back no error, so a damaged file shows here only as an exception,
        // which would fail the test, or in what the write below leaves behind.
        engine::Settings s(dir.Path());
        s.SetInt("SOUND_ON", 1);  // a write always works and leaves a file that reads back
        // A second object reads the folder while the first is still alive, so the write must have
        // reached the file already. The fallback of -1 tells a missing key from a stored 0 or 1.
        EXPECT_EQ(engine::Settings(dir.Path()).GetInt("SOUND_ON", -1), 1) << i;
    }
}

// Every number a data file, a script or the command line gives has a range; a number outside it is
// refused with the file, the field and the reason, even where it would parse, fit its type and (for a
// map's points) still pass the checks that follow.
TEST(MalformedInputTest, NumbersOutsideTheirRangesAreRefusedByName) {
    using Load = std::function<std::string(const std::string& text)>;
    // parse throws on broken JSON, so each text given to the loaders that use it must be well
    // formed; only its values may be wrong.
    auto json = [](const std::string& text) { return nlohmann::json::parse(text); };
    const Load effect = [&](const std::string& text) {
        std::string error;
        return engine::ParticleEffectData::FromJson(json(text), "Effects/Bad.json", "Bad", error) ? ""
                                                                                                  : error;
    };
    engine::Assets assets(SKERRY_TEST_ASSETS);
    // Wraps the body under test in a small model with one clip and one state, so the only thing
    // left to refuse is the body. The frame name is looked up through the real assets.
    const Load model = [&](const std::string& body) {
        const std::string text = R"({"body": )" + body +
                                 R"(, "clips": {"idle": {"fps": 3, "frames": ["PlayerMelee1_idle_0"]}},)"
                                 R"( "states": [{"clip": "idle"}]})";
        std::string error;
        return skerry::TroopModel::FromJson(assets, json(text), "Models/Bad.json", "Bad", error) ? "" : error;
    };
    const Load atlas = [&](const std::string& sprite) {
        // An opaque white picture of 64 by 64 pixels at 4 bytes each. The callback gives it for
        // whatever name is asked, so no Bad.png has to exist, and the 8 by 8 rectangles in the
        // cases fit inside it.
        auto picture = engine::Texture::FromPixels(64, 64, std::vector<uint8_t>(64 * 64 * 4, 255));
        auto texture = [&](const std::string&, std::string&) -> std::shared_ptr<const engine::Texture> {
            return picture;
        };
        std::string error;
        return engine::SpriteAtlas::FromJson(
                   json(R"({"texture": "Bad.png", "sprites": {"a": )" + sprite + "}}"), "Atlas/Bad.json",
                   texture, error)
                   ? ""
                   : error;
    };
    const std::string mapText =
        ReadFile(std::filesystem::path(SKERRY_TEST_ASSETS) / "Map" / "Map_Start.json");
    // The first map with one piece of its text replaced.
    auto map = [&](const std::string& from, const std::string& to) -> Load {
        // from and to are copied, because they are gone once map returns while the loader runs
        // later. The map text is held by reference and outlives the loaders. The argument is
        // ignored, so these cases leave their text empty.
        return [&, from, to](const std::string&) {
            std::string text = mapText;
            const size_t at = text.find(from);
            // If the map file changes and the piece is no longer there, this message differs from
            // the expected one and the case fails, instead of testing an unaltered map.
            if (at == std::string::npos) return "the first map has no " + from;
            text.replace(at, from.size(), to);
            std::string error;
            return skerry::MapTemplate::FromJson("Map/Bad.json", text, error) ? "" : error;
        };
    };
    const Load script = [](const std::string& text) {
        const std::map<std::string, skerry_app::ActionValidator> kinds = {
            {"snapshot", [](const nlohmann::json& p) { return p.is_string() ? "" : "must be a name"; }}};
        skerry_app::Script out;
        std::string error;
        return skerry_app::ParseScript("run.json", text, kinds, out, error) ? "" : error;
    };
    // Arguments separated by spaces.
    const Load commandLine = [](const std::string& text) {
        // The first argument is the program's name, as in a real argv, so the options start at
        // index 1.
        std::vector<std::string> args{"skerry"};
        for (size_t at = 0; at < text.size();) {
            // After the last space find returns npos, which min turns into the text's length, and
            // the next start then ends the loop. Only spaces separate: "--seed 1\n2" gives two
            // arguments, the second with the newline inside.
            const size_t end = std::min(text.find(' ', at), text.size());
            args.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        // Filled only once args is complete: these are pointers into its strings, and a later
        // push_back could move them.
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        skerry_app::CommandLine options;
        std::string error;
        return skerry_app::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, error)
                   ? ""
                   : error;
    };
    struct Case {
        // A pointer, so the loader must be a named object that lives as long as the table; a
        // temporary would be gone before the loop calls it.
        const Load* load;
        std::string text;
        std::string error;  // the whole message; empty: accepted
    };
    // These three are named variables so that the table can point to them. Each changes the first
    // match in the map: 1e30 is a valid number far outside the range, 99 is well above the limit
    // of 5, and 6 is just above it.
    const Load spawnFar = map("\"spawnPosition\": [0, 0, -3.1]", "\"spawnPosition\": [0, 1e30, -3.1]");
    const Load landDifficulty = map("\"type\": \"land\"", "\"type\": \"land\", \"difficulty\": 99");
    const Load enemyDifficulty = map("\"difficulty\": 4", "\"difficulty\": 6");
    // Rows with an empty error hold accepted values, several right on a limit, such as a rate of
    // 10000 or 86400 seconds; others go just past one, such as a burst of 10001. The burst
    // 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits before the check. 1e300 seconds
    // gets the hint about decimal digits, while 86400.5, written correctly but too large, gets
    // only the range.
    const Case cases[] = {
        {&effect, R"({"rate": 10000, "burst": 10000, "duration": 10})", ""},
        {&effect, R"({"rate": 1e8})", "Effects/Bad.json: rate: must be a number from 0 to 10000"},
        {&effect, R"({"rate": 1e30})", "Effects/Bad.json: rate: must be a number from 0 to 10000"},
        {&effect, R"({"burst": 4294967297})",
         "Effects/Bad.json: burst: must be a whole number from 0 to 10000"},
        {&effect, R"({"burst": 10001})", "Effects/Bad.json: burst: must be a whole number from 0 to 10000"},
        {&effect, R"({"duration": 1e6})", "Effects/Bad.json: duration: must be a number from 0 to 10"},
        {&effect, R"({"lifetime": [0.5, 1e9]})",
         "Effects/Bad.json: lifetime: must be a number or [min, max] with min <= max, from 0 to 60"},
        {&effect, R"({"speed": -1e9})",
         "Effects/Bad.json: speed: must be a number or [min, max] with min <= max, from -100 to 100"},
        {&effect, R"({"spin": [0, 1e9]})",
         "Effects/Bad.json: spin: must be a number or [min, max] with min <= max, from -36000 to 36000"},
        {&effect, R"({"gravity": 1e9})", "Effects/Bad.json: gravity: must be a number from -1000 to 1000"},
        {&effect, R"({"shapeRadius": 1e9})", "Effects/Bad.json: shapeRadius: must be a number from 0 to 100"},
        {&effect, R"({"sizeOverLife": [[0, 1e9]]})",
         "Effects/Bad.json: sizeOverLife[0]: must be [t, size] with values from 0 to 100"},
        {&effect, R"({"sizeOverLife": [[2, 1]]})",
         "Effects/Bad.json: sizeOverLife[0]: must be [t, size] with t from 0 to 1"},
        {&effect, R"({"sizeOverLife": [[0, 1], [0.5, 2], [0.4, 3]]})",
         "Effects/Bad.json: sizeOverLife[2]: must not come before the key above it (t is 0.500000 there)"},
        {&effect, R"({"colorOverLife": [[0, 1, 1, 5, 1]]})",
         "Effects/Bad.json: colorOverLife[0]: must be [t, r, g, b, a] with values from 0 to 1"},
        {&effect, R"({"sortOrder": 1000000000})",
         "Effects/Bad.json: sortOrder: must be a whole number from -100000 to 100000"},
        {&model, R"({"position": [0, 0.5, 1], "scale": -1.5})", ""},
        {&model, R"({"position": [1e30, 0, 0]})",
         "Models/Bad.json: body.position: must be [x, y, z], each from -100 to 100"},
        {&model, R"({"scale": 1e-9})",
         "Models/Bad.json: body.scale: must be a number or [x, y, z], each 0.001 to 100 in size (either "
         "sign)"},
        {&model, R"({"scale": [1, 1e9, 1]})",
         "Models/Bad.json: body.scale: must be a number or [x, y, z], each 0.001 to 100 in size (either "
         "sign)"},
        {&atlas, R"({"rect": [0, 0, 8, 8], "pivot": [0.5, 0], "ppu": 64})", ""},
        {&atlas, R"({"rect": [0, 0, 8, 8], "ppu": 1e9})",
         "Atlas/Bad.json: sprites.a.ppu: must be a number of pixels per unit from 0.01 to 10000"},
        {&atlas, R"({"rect": [0, 0, 8, 8], "pivot": [1e9, 0]})",
         "Atlas/Bad.json: sprites.a.pivot: must be [px, py], each from -10 to 10"},
        {&spawnFar, "", "Map/Bad.json: spawnPosition: must be [x, y, z], each from -100 to 100"},
        {&landDifficulty, "", "Map/Bad.json: legend \"[\".difficulty: must be a whole number from -1 to 5"},
        {&enemyDifficulty, "",
         "Map/Bad.json: legend \"5\".difficulty: an enemies tile shows difficulty + 1 skulls, at most five: "
         "-1 "
         "(none) to 5"},
        {&script, R"({"seconds": 86400, "actions": [{"at": 86400, "snapshot": "end"}]})", ""},
        {&script, R"({"seconds": 1e300})", "run.json: seconds: must be a number of seconds from 0 to 86400"},
        {&script, R"({"actions": [{"at": 86401, "snapshot": "late"}]})",
         "run.json: actions[0].at: must be a number of seconds from 0 to 86400"},
        {&script,
         R"({"actions": [{"at": 1, "snapshot": "a"}, {"at": 2, "snapshot": "b"}, {"at": 3, "snapshot": "a"}]})",
         "run.json: actions[2].snapshot: \"a\" is already the name of actions[0]'s snapshot"},
        {&commandLine, "--headless --seconds 86400 --screenshot 86400:end.png", ""},
        {&commandLine, "--headless --seconds 1e300",
         "--seconds: \"1e300\" is not a number of seconds from 0 to 86400 (a day), written as decimal digits "
         "with an optional fraction (for example 2 or 1.5)"},
        {&commandLine, "--headless --seconds 86400.5",
         "--seconds: \"86400.5\" is not a number of seconds from 0 to 86400 (a day)"},
        {&commandLine, "--headless --screenshot 1e300:late.png",
         "--screenshot: \"1e300\" is not a number of seconds from 0 to 86400 (a day), written as decimal "
         "digits with an optional fraction (for example 2 or 1.5)"},
        {&commandLine, "--headless --autoplay --games 1000001",
         "--games: \"1000001\" is not a whole number from 1 to 1000000"},
        {&commandLine, "--headless --autoplay --games 2 --jobs 1025",
         "--jobs: \"1025\" is not a whole number from 1 to 1024"},
        // A message quotes what was typed but stays one line.
        {&commandLine, "--seed 1\n2",
         "--seed: \"1\\x0a2\" is not a whole number >= 0, written as decimal digits only (for example 42)"},
    };
    // The whole message is compared, so a change of wording, field path or limit in a loader has
    // to be made in the table as well.
    for (const Case& c : cases) EXPECT_EQ((*c.load)(c.text), c.error) << c.text;
}

// A name the program is to read that is no file says what it is, through the whole program: a script
// that is a folder is no "not valid JSON", a pipe is never waited on, a map that is a pipe or a link
// loop is no "file not found". Each run has a time limit: a wait for a pipe's writer shows as a failure.
TEST(MalformedInputTest, NamesThatAreNoFilesAreRefusedForWhatTheyAre) {
    namespace fs = std::filesystem;
    skerry_test::TempDir dir;
    const fs::path pipe = dir.Path() / "pipe.json";
    const fs::path loop = dir.Path() / "loop.json";
    // Opening a pipe to read waits until someone opens it to write, and nobody does here, so the
    // program has to find out what the name is before opening it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The link's target is its own file name, taken relative to its own folder, so following it
    // leads back to the link until the system gives up.
    fs::create_symlink(loop.filename(), loop);
    const fs::path assets = dir.Path() / "assets";
    skerry_test::ShareAssets(SKERRY_TEST_ASSETS, assets);
    const fs::path map = assets / "Map" / "Map_Start.json";
    struct Case {
        std::string args;
        // A bad script ends with 2, like any bad option; assets that cannot be read end with 3.
        int status;
        std::string says;
        // Runs just before its case and not while the table is built, since two cases need
        // different things under the same map name. Null where the name is already set up above.
        std::function<void()> prepare;
    } cases[] = {
        {"--script " + dir.Path().string(), 2, dir.Path().string() + ": is a directory", nullptr},
        {"--script " + pipe.string(), 2, pipe.string() + ": is a named pipe, not a file", nullptr},
        {"--script " + loop.string(), 2,
         loop.string() + ": cannot be read (too many levels of symbolic links)", nullptr},
        {"--assets " + assets.string(), 3, map.string() + ": is a named pipe, not a file",
         [&] {
             // mkfifo fails if the name exists, so the map has to go first. The ASSERT leaves only
             // this lambda; the case itself still runs.
             fs::remove(map);
             ASSERT_EQ(::mkfifo(map.c_str(), 0600), 0);
         }},
        {"--assets " + assets.string(), 3,
         map.string() + ": cannot be read (too many levels of symbolic links)",
         [&] {
             // Takes away the pipe left by the case before, as a link cannot be made over an
             // existing name.
             fs::remove(map);
             fs::create_symlink(map.filename(), map);
         }},
    };
    for (const Case& c : cases) {
        // Calling an empty std::function throws, hence the test.
        if (c.prepare) c.prepare();
        // When the limit strikes, timeout itself exits with 124, which matches neither expected
        // status, so a hang becomes an ordinary failure after a minute.
        auto run = skerry_test::RunSkerry("--headless --seconds 1 " + c.args, {}, "timeout 60");
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.args << "\n" << run.output;
    }
}

}  // namespace
