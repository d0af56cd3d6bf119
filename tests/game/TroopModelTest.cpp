// Troop model files: the nine kinds' data, faults in a file, the template's parts and how it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ModelAnimator.h"
#include "engine/SceneObject.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/SortGroup.h"
#include "engine/render/SpriteAtlas.h"
#include "game/AgentData.h"
#include "game/TroopModel.h"

using namespace engine;
using skerry::AgentData;
using skerry::TroopModel;
namespace fs = std::filesystem;

namespace {

constexpr float k_TroopScale = 0.4f;  // a troop shows at its roster scale times this
const Rgba8 k_Sea{40, 90, 130, 255};

// Alpha is ignored, and 250 instead of 255 leaves a little room for rounding when the shader
// blends a colour towards white.
bool IsWhite(Rgba8 p) {
    return p.r >= 250 && p.g >= 250 && p.b >= 250;
}

// Set-up shares just the atlases, because frames and shadows are looked up there in every test.
// The model files come either from UseGameModels or, in the fault test, from JSON the test writes
// itself.
class TroopModelTest : public skerry_test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        _root = _dir.Path() / "assets";
        skerry_test::ShareAssets(fs::path(SKERRY_TEST_ASSETS) / "Atlas", _root / "Atlas");
    }
    // Call this before the first Load. It is kept out of SetUp because the fault test makes its
    // own Models folder and fills it with its own files.
    void UseGameModels() {
        skerry_test::ShareAssets(fs::path(SKERRY_TEST_ASSETS) / "Models", _root / "Models");
    }
    // `name` has no folder or extension: "Good" stands for Models/Good.json under _root. A null
    // result means failure, and `error` then holds the message.
    std::shared_ptr<TroopModel> Load(const std::string& name, std::string& error) {
        return E().GetAssets().Load<TroopModel>("Models/" + name, error);
    }
    // A camera at 200 pixels per world unit over a sea-coloured background.
    void Camera200() {
        // 2.4 is half the height of the view in world units: 2.4 × 200 = 480 pixels from the
        // centre to the top. The world origin lands on screen (270, 480), x runs right and z runs
        // up the screen, and the pixel positions in the tests rest on this.
        Camera& c = MakeCamera({0, 10, 0}, 2.4f);
        // The background is given as fractions of 255 so that an untouched pixel reads back as
        // exactly k_Sea; the ink searches compare for equality, with no tolerance.
        c.Background = {k_Sea.r / 255.0f, k_Sea.g / 255.0f, k_Sea.b / 255.0f, 1};
    }
    // Bounding box of the pixels inside [x0, x1] × [y0, y1] that are not sea.
    skerry_test::InkBox InkIn(int x0, int y0, int x1, int y1) const {
        // The box starts inside out, so the first inked pixel sets all four sides. Both ends are
        // inclusive, as in the loops.
        skerry_test::InkBox b{x1 + 1, y1 + 1, -1, -1};
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (!(Pixel(x, y) == k_Sea)) {
                    b.X0 = std::min(b.X0, x), b.Y0 = std::min(b.Y0, y);
                    b.X1 = std::max(b.X1, x), b.Y1 = std::max(b.Y1, y);
                }
        // X1 is still -1 if no pixel differed; the inverted box is then swapped for a default one,
        // which callers detect with Empty().
        return b.X1 < 0 ? skerry_test::InkBox{} : b;
    }
    // A troop's model at `position`, at the size the troop shows it.
    SceneObject& Place(const TroopModel& model, const AgentData& record, Vec3 position) {
        SceneObject& o = E().Instantiate(*model.Template, position);
        // The scale goes on the root, so shadow and body grow together about the troop's point. A
        // roster scale of 1.5 would give 0.6.
        float s = record.Scale * k_TroopScale;
        o.SetLocalScale({s, s, s});
        return o;
    }

    fs::path _root;
};

TEST_F(TroopModelTest, EveryKindLoadsAndUsesAllOfItsFramesFromTheTroopsAtlas) {
    UseGameModels();
    auto atlas = E().GetAssets().Load<SpriteAtlas>("Atlas/Troops");
    ASSERT_TRUE(atlas);
    // Without this count the loop below would pass on a short or empty roster.
    ASSERT_EQ(AgentData::Agents().size(), 9u);
    for (const AgentData& record : AgentData::Agents()) {
        std::string error;
        auto model = Load(record.InternalName, error);
        ASSERT_TRUE(model) << error;
        EXPECT_EQ(model->Name, record.InternalName);
        std::set<std::string> used, drawn;
        for (const auto& [name, clip] : model->Controller->Clips)
            for (const auto& frame : clip.Frames) {
                // This compares identity, not names: each frame must be the very sprite held by
                // the loaded atlas, not a copy or one from another atlas.
                EXPECT_EQ(frame, atlas->Find(frame->Name())) << record.InternalName << " " << name;
                used.insert(frame->Name());
            }
        // rfind at position 0 is a "starts with" test. The underscore ends the kind's name, so a
        // longer name with the same beginning would not match. Being sets, `used` and `drawn`
        // count a frame shared by two clips once.
        for (const std::string& n : atlas->Names())
            if (n.rfind(record.InternalName + "_", 0) == 0) drawn.insert(n);
        EXPECT_EQ(used, drawn) << record.InternalName
                               << ": every drawn frame is used, and only its own kind's";
        ASSERT_TRUE(model->ShadowSprite);
        EXPECT_EQ(model->ShadowSprite->Name(), "troop_shadow");
    }
}

TEST_F(TroopModelTest, EveryKindAnswersTheTroopsFlagsAndTriggersWithTheRightPose) {
    UseGameModels();
    // What the troop asks for, and the pose the first drawn frame must show.
    struct Case {
        const char* what;
        std::function<void(ModelAnimator&)> act;
        // A suffix: the expected sprite is the kind's internal name plus this, such as
        // "PlayerMelee1" + "_walk_0".
        const char* pose;
    } cases[] = {
        {"standing", [](ModelAnimator&) {}, "_idle_0"},
        {"walking", [](ModelAnimator& a) { a.SetBool("1_Move", true); }, "_walk_0"},
        {"attack", [](ModelAnimator& a) { a.SetTrigger("2_Attack"); }, "_attack_0"},
        {"flinch", [](ModelAnimator& a) { a.SetTrigger("3_Damaged"); }, "_hit_0"},
        {"death", [](ModelAnimator& a) { a.SetTrigger("4_Death"); }, "_die_0"},
    };
    for (const AgentData& record : AgentData::Agents()) {
        std::string error;
        auto model = Load(record.InternalName, error);
        ASSERT_TRUE(model) << error;
        for (const Case& c : cases) {
            // Each case gets a fresh copy, so a flag or trigger from one case, above all the
            // death, cannot affect the next.
            SceneObject& o = E().Instantiate(*model->Template);
            auto* animator = o.GetComponentInChildren<ModelAnimator>();
            ASSERT_TRUE(animator);
            c.act(*animator);
            ASSERT_TRUE(animator->Target);
            // No time passes between the act and this check, so the pose has to change inside
            // SetBool or SetTrigger itself, and a new copy has to show its idle frame at once.
            EXPECT_EQ(animator->Target->GetSprite()->Name(), record.InternalName + c.pose) << c.what;
            o.Destroy();
        }
        // The troop hides a dead one 0.5 s after its death and strikes once a second: the clips fit.
        const auto& triggers = model->Controller->Triggers;
        // This must be an ASSERT, since the at() calls below throw on a missing key.
        ASSERT_EQ(triggers.count("4_Death"), 1u);
        EXPECT_TRUE(triggers.at("4_Death").Final);
        EXPECT_FALSE(triggers.at("2_Attack").Final);
        // The small tolerance lets a clip of exactly 0.5 s pass even if its computed length is
        // rounded up slightly.
        EXPECT_LE(model->Controller->FindClip(triggers.at("4_Death").Clip)->Duration(), 0.5 + 1e-6);
        EXPECT_LT(model->Controller->FindClip(triggers.at("2_Attack").Clip)->Duration(), 1.0);
        EXPECT_LE(model->Controller->FindClip(triggers.at("3_Damaged").Clip)->Duration(), 0.5);
    }
}

TEST_F(TroopModelTest, AFaultyFileNamesTheFileTheFieldAndTheReason) {
    // A small file that loads. Each case below copies it and breaks one thing, so the reported
    // fault can be traced to that change. Its sprite names must exist in the real Troops and Game
    // atlases.
    const nlohmann::json good = {
        {"atlas", "Troops"},
        {"shadow", {{"atlas", "Game"}, {"sprite", "troop_shadow"}}},
        {"clips",
         {{"idle", {{"fps", 3}, {"frames", {"PlayerMelee1_idle_0", "PlayerMelee1_idle_1"}}}},
          {"hit", {{"fps", 6}, {"loop", false}, {"frames", {"PlayerMelee1_hit_0"}}}}}},
        {"states", {{{"clip", "idle"}}}},
        {"triggers", {{"3_Damaged", {{"clip", "hit"}}}}},
    };
    struct Case {
        // The path of the faulty field as the message must spell it, with list positions counted
        // from 0.
        const char* field;
        // Just a part of the message's reason, searched for anywhere in the text.
        const char* reason;
        std::function<void(nlohmann::json&)> spoil;
    } cases[] = {
        {"colour", "unknown field", [](auto& j) { j["colour"] = "red"; }},
        {"atlas", "atlas \"Nope\" could not be loaded", [](auto& j) { j["atlas"] = "Nope"; }},
        {"clips.idle.fps", "must be a number above 0", [](auto& j) { j["clips"]["idle"]["fps"] = 0; }},
        {"clips.idle.fps", "must be a number above 0", [](auto& j) { j["clips"]["idle"]["fps"] = "fast"; }},
        {"clips.idle.fps", "missing", [](auto& j) { j["clips"]["idle"].erase("fps"); }},
        {"clips.idle.fsp", "unknown field", [](auto& j) { j["clips"]["idle"]["fsp"] = 3; }},
        {"clips.idle.frames[1]", "no sprite \"PlayerMelee1_idle_9\" in atlas \"Troops\"",
         [](auto& j) { j["clips"]["idle"]["frames"][1] = "PlayerMelee1_idle_9"; }},
        {"clips.idle.frames", "non-empty list",
         [](auto& j) { j["clips"]["idle"]["frames"] = nlohmann::json::array(); }},
        {"clips.hit.loop", "must be true or false", [](auto& j) { j["clips"]["hit"]["loop"] = 0; }},
        {"states[0].clip", "unknown clip \"run\"", [](auto& j) { j["states"][0]["clip"] = "run"; }},
        {"states[0].while", "the last entry must have none",
         [](auto& j) { j["states"][0]["while"] = "1_Move"; }},
        {"states[0]", "could never play",
         [](auto& j) {
             // The first entry has no "while" and so always matches, leaving the entry added
             // behind it out of reach. The fault is expected at states[0], the entry that blocks,
             // although the new last entry also breaks the rule of having no "while".
             j["states"].push_back({{"clip", "hit"}, {"while", "x"}});
         }},
        {"states", "one or more", [](auto& j) { j.erase("states"); }},
        {"triggers.3_Damaged.clip", "unknown clip \"flinch\"",
         [](auto& j) { j["triggers"]["3_Damaged"]["clip"] = "flinch"; }},
        {"triggers.3_Damaged.clip", "loops", [](auto& j) { j["triggers"]["3_Damaged"]["clip"] = "idle"; }},
        {"triggers.3_Damaged.final", "must be true or false",
         [](auto& j) { j["triggers"]["3_Damaged"]["final"] = "yes"; }},
        {"body.scale", "each 0.001 to 100 in size",
         [](auto& j) {
             // The good file has no body, which shows the field is optional; here one is added
             // with a scale below the 0.001 limit.
             j["body"] = {{"scale", 0}};
         }},
        {"body.position", "must be [x, y, z]",
         [](auto& j) {
             j["body"] = {{"position", {1, 2}}};
         }},
        {"shadow.sprite", "no sprite \"puddle\" in atlas \"Game\"",
         [](auto& j) { j["shadow"]["sprite"] = "puddle"; }},
        {"shadow.atlas", "must be a non-empty string", [](auto& j) { j["shadow"].erase("atlas"); }},
    };
    // An ofstream does not create missing folders; without this the writes would fail silently.
    fs::create_directories(_root / "Models");
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before Load reads the file. The same holds for the writes below.
        std::ofstream(_root / "Models" / "Good.json") << good.dump();
        std::string error;
        // If the good file failed, the spoilt ones could be failing for the same unrelated reason,
        // so the test stops here.
        ASSERT_TRUE(Load("Good", error)) << error;
    }
    int n = 0;
    for (const Case& c : cases) {
        nlohmann::json j = good;
        c.spoil(j);
        // A new name for each case means no load can be answered with an asset or file from an
        // earlier one.
        const std::string name = "Bad" + std::to_string(n++);
        std::ofstream(_root / "Models" / (name + ".json")) << j.dump();
        std::string error;
        EXPECT_FALSE(Load(name, error)) << c.field;
        const std::string file = (_root / "Models" / (name + ".json")).string();
        EXPECT_EQ(error.rfind(file + ": " + c.field + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // The text breaks off in the middle of an object, so there is no field to name and just the
    // file is checked.
    std::ofstream(_root / "Models" / "Cut.json") << R"({"clips": {"idle": )";
    std::string error;
    EXPECT_FALSE(Load("Cut", error));
    EXPECT_NE(error.find("Cut.json"), std::string::npos) << error;
    EXPECT_FALSE(Load("Absent", error));
    // `error` is reused from the cut file, but that message has no reason to hold "Absent", so old
    // text should not satisfy this.
    EXPECT_NE(error.find("Absent"), std::string::npos) << error;
}

TEST_F(TroopModelTest, TheTemplateIsAGroupWithTheShadowUnderAnAnimatedBody) {
    UseGameModels();
    std::string error;
    auto model = Load("PlayerRange1", error);
    ASSERT_TRUE(model) << error;
    SceneObject& holder = E().CreateObject("holder");
    SceneObject& a = E().Instantiate(*model->Template, holder);
    SceneObject& b = E().Instantiate(*model->Template, holder);
    EXPECT_TRUE(a.GetComponent<SortGroup>());
    ASSERT_EQ(a.ChildCount(), 2);
    auto* shadow = a.Child(0)->GetComponent<SpriteRenderer>();
    auto* animatorA = a.GetComponentInChildren<ModelAnimator>();
    ASSERT_TRUE(shadow && animatorA);
    // The search includes the object itself, so the group found first must be the root's own.
    EXPECT_EQ(a.GetComponentInChildren<SortGroup>(), a.GetComponent<SortGroup>());
    SpriteRenderer* body = animatorA->Target.Get();
    ASSERT_TRUE(body);
    EXPECT_EQ(&body->Object(), &animatorA->Object());
    EXPECT_EQ(body->Object().Parent(), &a);
    // The lower order is drawn first, which puts the shadow beneath the body.
    EXPECT_LT(shadow->SortOrder, body->SortOrder);
    EXPECT_EQ(body->GetSprite()->Name(), "PlayerRange1_idle_0");

    // Every copy animates on its own.
    auto* animatorB = b.GetComponentInChildren<ModelAnimator>();
    animatorA->SetTrigger("4_Death");
    EXPECT_EQ(animatorB->Target->GetSprite()->Name(), "PlayerRange1_idle_0");
    // Each copy's Target must point at its own renderer; a reference still shared between copies
    // would make one troop's death show on another.
    EXPECT_NE(animatorA->Target.Get(), animatorB->Target.Get());
}

TEST_F(TroopModelTest, AFullHitEffectBlendDrawsTheTroopWhite) {
    UseGameModels();
    Camera200();
    std::string error;
    auto model = Load("PlayerMelee1", error);
    ASSERT_TRUE(model) << error;
    const AgentData& record = *AgentData::Find(skerry::AgentType::PlayerMelee1);
    SceneObject& troop = Place(*model, record, {0.5f, 0, -1});  // screen (370, 680)
    // The renderers keep sharing this block, so the SetFloat further down reaches them without
    // handing it over again.
    auto block = std::make_shared<ShaderParams>();
    SetShaderParamsInChildren(troop, block);

    auto count = [&](skerry_test::InkBox box) {
        int white = 0;
        for (int y = box.Y0; y <= box.Y1; ++y)
            for (int x = box.X0; x <= box.X1; ++x) white += IsWhite(Pixel(x, y));
        return white;
    };
    Draw();
    // Measured once, on the plain picture, and reused after the flash so that both counts cover
    // the same pixels.
    const skerry_test::InkBox box = Ink(k_Sea);
    ASSERT_FALSE(box.Empty());
    // Drawn standing on its point: feet (and shadow) at the point, the body above it.
    EXPECT_LE(box.X0, 370);
    EXPECT_GE(box.X1, 370);
    // The 12 pixels allow for the shadow reaching below the feet.
    EXPECT_NEAR(box.Y1, 680, 12);
    EXPECT_LT(box.Y0, 680 - 50);
    const int plain = count(box);

    block->SetFloat(k_HitEffectBlend, 1);
    Draw();
    const int flashed = count(box);
    // The picture is written just when the variable names a folder; a normal run saves nothing.
    if (const char* dir = std::getenv("SKERRY_PICTURE_DIR")) {
        std::string saveError;
        EXPECT_TRUE(_renderer->SavePng(fs::path(dir) / "troop-hit-flash.png", saveError)) << saveError;
    }
    // Pixels in the box that are not sea. With an area of 4000, fewer than 200 may be white before
    // the flash and more than 2000 must be white after it.
    const int area = InkCount(box.X0, box.Y0, box.X1, box.Y1, k_Sea);
    EXPECT_LT(plain, area / 20);
    EXPECT_GT(flashed, area / 2) << "white " << flashed << " of " << area;
    // Nothing outside the troop changes.
    EXPECT_EQ(Pixel(box.X0 - 3, box.Y0), k_Sea);
    EXPECT_EQ(Pixel(box.X1 + 3, box.Y1), k_Sea);
}

TEST_F(TroopModelTest, TheNineKindsStandOnTheirPointsAtTheirRosterSizes) {
    UseGameModels();
    Camera200();
    // Players in the top row, enemies below them, each 0.65 units apart; the boss alone at the bottom.
    struct Spot {
        skerry::AgentType type;
        Vec3 at;
    };
    std::vector<Spot> spots;
    // Relies on the first eight enum values being the four players and then the four enemies. For
    // i = 5 the column is 1, so x = -0.975 + 0.65 = -0.325 and z = 0.2, about (205, 440) on
    // screen.
    for (int i = 0; i < 8; ++i)
        spots.push_back(
            {static_cast<skerry::AgentType>(i), {-0.975f + 0.65f * (i % 4), 0, i < 4 ? 1.4f : 0.2f}});
    spots.push_back({skerry::AgentType::EnemyBoss, {0, 0, -2.1f}});
    std::map<skerry::AgentType, skerry_test::InkBox> boxes;
    for (const Spot& s : spots) {
        const AgentData& record = *AgentData::Find(s.type);
        std::string error;
        auto model = Load(record.InternalName, error);
        ASSERT_TRUE(model) << error;
        Place(*model, record, s.at);
    }
    Draw();
    if (const char* dir = std::getenv("SKERRY_PICTURE_DIR")) {
        std::string error;
        EXPECT_TRUE(_renderer->SavePng(fs::path(dir) / "troop-models.png", error)) << error;
    }
    for (const Spot& s : spots) {
        // Camera200's mapping written out; z is subtracted because screen y grows downwards. The
        // boss at z = -2.1 lands at about (270, 900).
        const int px = static_cast<int>(270 + s.at.x * 200), py = static_cast<int>(480 - s.at.z * 200);
        const bool boss = s.type == skerry::AgentType::EnemyBoss;
        // The search windows must not overlap, or one troop's ink would count for another. Columns
        // are 0.65 × 200 = 130 pixels apart and a window reaches 60 to each side; the rows'
        // windows cover about 0 to 225, 240 to 465 and, for the boss, 580 to 925.
        const int halfWidth = boss ? 170 : 60, above = boss ? 320 : 200;
        skerry_test::InkBox b = InkIn(px - halfWidth, py - above, px + halfWidth, py + 25);
        ASSERT_FALSE(b.Empty()) << skerry::ToString(s.type);
        // The shadows reach a little below the feet, in proportion to the troop's size.
        EXPECT_NEAR(b.Y1, py, 0.12 * (b.Y1 - b.Y0)) << skerry::ToString(s.type) << ": feet on the point";
        // Poses and weapons need not be symmetrical, so the middle may be off by a fifth of the
        // width.
        EXPECT_NEAR((b.X0 + b.X1) / 2.0, px, 0.2 * (b.X1 - b.X0)) << skerry::ToString(s.type);
        boxes[s.type] = b;
    }
    // All kinds are drawn in one picture at one zoom, so pixel heights compare directly. Each kind
    // has its box by now, as the loop above stops the test on an empty one.
    auto height = [&](skerry::AgentType t) { return boxes[t].Y1 - boxes[t].Y0; };
    using skerry::AgentType;
    // Second levels stand taller than first levels, and the boss above everyone.
    EXPECT_GT(height(AgentType::PlayerMelee2), height(AgentType::PlayerMelee1));
    EXPECT_GT(height(AgentType::PlayerRange2), height(AgentType::PlayerRange1));
    EXPECT_GT(height(AgentType::EnemyMelee2), height(AgentType::EnemyMelee1));
    EXPECT_GT(height(AgentType::EnemyRange2), height(AgentType::EnemyRange1));
    for (int i = 0; i < 8; ++i)
        EXPECT_GT(height(AgentType::EnemyBoss), 2 * height(static_cast<AgentType>(i)));
}

}  // namespace
