// The model catalogue: one template per kind from the roster's names, fallbacks for missing or broken
// files, the instance.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "engine/ModelAnimator.h"
#include "engine/SceneObject.h"
#include "engine/render/SpriteRenderer.h"
#include "game/AgentData.h"
#include "managers/ModelLoader.h"
#include "support/EngineFixture.h"

using namespace engine;
using skerry::AgentData;
using skerry::AgentType;
using skerry::ModelLoader;
namespace fs = std::filesystem;

namespace {

class ModelLoaderTest : public skerry_test::EngineFixture {
protected:
    void SetUp() override {
        _root = _dir.Path() / "assets";
        fs::remove_all(_root);  // a fresh start within one test, too
        EngineFixture::SetUp();
        skerry_test::ShareAssets(fs::path(SKERRY_TEST_ASSETS) / "Atlas", _root / "Atlas");
    }
    // Copies of the game's model files, to be spoiled by a test.
    void CopyGameModels() {
        fs::create_directories(_root / "Models");
        // copy_file without options fails when the target exists, so this can run once after each
        // SetUp.
        for (const auto& f : fs::directory_iterator(fs::path(SKERRY_TEST_ASSETS) / "Models"))
            fs::copy_file(f.path(), _root / "Models" / f.path().filename());
    }
    // SetUp's remove_all clears what the last case spoilt, which also lets CopyGameModels run
    // again.
    void Fresh() {
        TearDown();
        SetUp();
    }
    ModelLoader& MakeLoader() { return E().CreateObject("models").AddComponent<ModelLoader>(); }

    fs::path _root;
};

const std::vector<AgentType> k_AllKinds = {
    AgentType::PlayerMelee1, AgentType::PlayerMelee2, AgentType::PlayerRange1,
    AgentType::PlayerRange2, AgentType::EnemyMelee1,  AgentType::EnemyMelee2,
    AgentType::EnemyRange1,  AgentType::EnemyRange2,  AgentType::EnemyBoss};

TEST_F(ModelLoaderTest, EveryKindGetsItsOwnModelLoadedOnceAtCreation) {
    CopyGameModels();
    ModelLoader& loader = MakeLoader();
    EXPECT_EQ(ModelLoader::Instance(), &loader);
    // Files that go away later change nothing: everything was loaded up front.
    fs::remove_all(_root / "Models");
    // Template addresses: two kinds sharing one template would leave fewer than nine in the set.
    std::set<const Prefab*> distinct;
    for (AgentType type : k_AllKinds) {
        PrefabRef model = loader.GetModelTemplate(type);
        ASSERT_TRUE(model) << skerry::ToString(type);
        distinct.insert(model.get());
        EXPECT_EQ(model, loader.GetModelTemplate(type));
        // The model shows the kind's own frames.
        SceneObject& clone = E().Instantiate(*model);
        auto* animator = clone.GetComponentInChildren<ModelAnimator>();
        ASSERT_TRUE(animator && animator->Target && animator->Target->GetSprite());
        // No frame has run since Instantiate, so the first idle sprite must be in place as soon as
        // the clone exists.
        EXPECT_EQ(animator->Target->GetSprite()->Name(), std::string(skerry::ToString(type)) + "_idle_0");
    }
    EXPECT_EQ(distinct.size(), 9u);
}

// True when `model` is the stand-in: the fallback sprite, still, with no animator.
bool IsFallback(Engine& e, const PrefabRef& model) {
    if (!model) return false;
    SceneObject& clone = e.Instantiate(*model);
    auto* body = clone.GetComponentInChildren<SpriteRenderer>();
    return !clone.GetComponentInChildren<ModelAnimator>() && body && body->GetSprite() &&
           body->GetSprite()->Name() == "nullSpriteRelease";
}

TEST_F(ModelLoaderTest, AMissingOrBrokenFileGivesOnlyItsKindTheFallbackModel) {
    struct Case {
        AgentType kind;
        bool broken;  // false: the file is missing
    } cases[] = {
        {AgentType::EnemyBoss, false}, {AgentType::PlayerRange2, true}, {AgentType::PlayerMelee1, false}};
    for (const Case& c : cases) {
        Fresh();
        CopyGameModels();
        const fs::path file = _root / "Models" / (std::string(skerry::ToString(c.kind)) + ".json");
        // The broken file is well-formed JSON, so it is the content, not a parse error, that must
        // get it refused. Opening the stream empties the good copy first.
        if (c.broken)
            std::ofstream(file) << R"({"clips": {"idle": {"fps": 0, "frames": ["x"]}}})";
        else
            fs::remove(file);
        ModelLoader& loader = MakeLoader();
        for (AgentType type : k_AllKinds) {
            PrefabRef model = loader.GetModelTemplate(type);
            ASSERT_TRUE(model) << skerry::ToString(type);
            EXPECT_EQ(IsFallback(E(), model), type == c.kind)
                << skerry::ToString(c.kind) << " spoilt, asked " << skerry::ToString(type);
        }
    }
}

TEST_F(ModelLoaderTest, TheLastCatalogueCreatedIsTheInstanceAndNoModelsMeansFallbacks) {
    ModelLoader& first = MakeLoader();  // no model files at all
    EXPECT_EQ(ModelLoader::Instance(), &first);
    for (AgentType type : k_AllKinds) EXPECT_TRUE(IsFallback(E(), first.GetModelTemplate(type)));
    CopyGameModels();
    ModelLoader& second = MakeLoader();
    EXPECT_EQ(ModelLoader::Instance(), &second);
    EXPECT_FALSE(IsFallback(E(), second.GetModelTemplate(AgentType::EnemyBoss)));
    EXPECT_TRUE(IsFallback(E(), first.GetModelTemplate(AgentType::EnemyBoss)));
}

}  // namespace
