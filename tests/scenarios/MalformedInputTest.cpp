// Loaders of outside data meet thousands of damaged files: each is loaded or refused with a message,
// never a crash or an escaped exception.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "app/Script.h"
#include "engine/Assets.h"
#include "engine/ParticleEffect.h"
#include "engine/Random.h"
#include "engine/Settings.h"
#include "game/MapTemplate.h"
#include "game/PieceTemplate.h"
#include "game/TroopModel.h"
#include "support/EngineFixture.h"
#include "support/RunProgram.h"

namespace {

// Damages `text` a few times: a byte changed to one that matters to JSON, a byte dropped, a piece
// repeated, or the end cut off. The generator's seed makes every case reproducible.
std::string Damage(const std::string& text, engine::Random& rng) {
    static const std::string k_bytes = "{}[],:\"0123456789-.eE truefalsn\\\n";
    std::string s = text;
    int edits = rng.Range(1, 5);
    for (int i = 0; i < edits && !s.empty(); ++i) {
        size_t at = static_cast<size_t>(rng.Range(0, static_cast<int>(s.size())));
        switch (rng.Range(0, 4)) {
            case 0:
                s[at] = k_bytes[static_cast<size_t>(rng.Range(0, static_cast<int>(k_bytes.size())))];
                break;
            case 1:
                s.erase(at, 1);
                break;
            case 2:
                s.insert(at, s.substr(at, static_cast<size_t>(rng.Range(1, 12))));
                break;
            default:
                s.resize(at);
                break;
        }
    }
    return s;
}

// Runs `load` on `cases` damaged copies of `original`; `load` returns the error ("" when it loaded).
void Survives(const std::string& original, int cases, const std::string& mustName,
              const std::function<std::string(const std::string&)>& load) {
    engine::Random rng(20261223);
    int refused = 0;
    for (int i = 0; i < cases; ++i) {
        std::string text = Damage(original, rng);
        std::string error;
        try {
            error = load(text);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "case " << i << " threw: " << e.what() << "\n" << text;
            continue;
        }
        if (error.empty()) continue;
        ++refused;
        EXPECT_NE(error.find(mustName), std::string::npos) << "case " << i << ": " << error;
    }
    EXPECT_GT(refused, cases / 4);  // the damage really does break files
}

std::string ReadFile(const std::filesystem::path& p) {
    return skerry_test::ReadAll(p);
}

TEST(MalformedInputTest, MapTemplates) {
    std::string original = ReadFile(std::filesystem::path(SKERRY_TEST_ASSETS) / "Map" / "Map_Start.json");
    Survives(original, 1500, "Map/Bad.json", [](const std::string& text) {
        std::string error;
        auto t = skerry::MapTemplate::FromJson("Map/Bad.json", text, error);
        return t ? std::string() : error;
    });
}

TEST(MalformedInputTest, PieceTemplates) {
    std::string original =
        ReadFile(std::filesystem::path(SKERRY_TEST_ASSETS) / "Pieces" / "CornerLeftUp.json");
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
    for (const auto& entry : std::filesystem::directory_iterator(pieces))
        if (entry.path().stem() != "DrawList")
            std::filesystem::copy_file(entry.path(), root / "Pieces" / entry.path().filename());
    engine::Assets assets(root);
    int n = 0;
    // A new name per case: the pieces stay cached, the list is read afresh.
    Survives(ReadFile(pieces / "DrawList.json"), 600, "Damaged_Test_", [&](const std::string& text) {
        std::string name = "Damaged_Test_" + std::to_string(n++);
        std::filesystem::path damaged = root / "Pieces" / (name + ".json");
        std::ofstream(damaged, std::ios::trunc) << text;
        std::string error;
        bool loaded = assets.Load<skerry::DrawList>("Pieces/" + name, error) != nullptr;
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
    engine::Assets real(root);
    const std::filesystem::path originals = SKERRY_TEST_ASSETS;
    struct Kind {
        std::string folder, original;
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
        engine::Settings s(dir.Path());
        s.SetInt("SOUND_ON", 1);  // a write always works and leaves a file that reads back
        EXPECT_EQ(engine::Settings(dir.Path()).GetInt("SOUND_ON", -1), 1) << i;
    }
}

}  // namespace
