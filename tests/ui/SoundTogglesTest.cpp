// The music and sound switches: a real click mutes, stores the choice, and unmuting starts the music.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Settings.h"
#include "engine/input/Input.h"
#include "engine/ui/UiRect.h"
#include "managers/SoundManager.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"
#include "ui/SoundToggles.h"

using namespace engine;
using skerry::SoundManager;

namespace {

class SoundTogglesTest : public ::testing::Test {
protected:
    void SetUp() override {
        _engine = skerry_test::MakeGameEngine(_dir.Path());
        _input = std::make_unique<Input>(*_engine);
        for (int i = 0; i < 3; ++i) _engine->Frame();
    }
    void TearDown() override {
        _input.reset();
        _engine.reset();
        skerry_test::ResetGameStatics();
    }
    void Click(const char* name) {
        SceneObject* root = _engine->ActiveScene().FindRoot("Canvas");
        UiRect* rect = nullptr;
        for (UiRect* r : root->GetComponentsInChildren<UiRect>())
            if (r->Object().Name() == name) rect = r;
        ASSERT_NE(rect, nullptr);
        auto c = rect->WorldCorners();
        Vec2 middle{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
        _input->PointerDown(middle);
        _engine->Frame();
        _input->PointerUp(middle);
        _engine->Frame();
    }
    // What a fresh read of the settings file finds (-1: nothing).
    int StoredInt(const std::string& key) const { return engine::Settings(_dir.Path()).GetInt(key, -1); }
    std::string Stored() const {
        std::ifstream in(_dir.Path() / "settings.json");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    skerry_test::TempDir _dir;
    std::unique_ptr<Engine> _engine;
    std::unique_ptr<Input> _input;
};

TEST_F(SoundTogglesTest, MusicStartsAndTheSwitchesMuteAndStoreTheChoice) {
    SoundManager* sm = SoundManager::s_Instance.Get();
    ASSERT_NE(sm, nullptr);
    EXPECT_TRUE(sm->MusicSource->IsPlaying());
    Click("Music");
    EXPECT_TRUE(sm->MusicMuted);
    EXPECT_EQ(StoredInt("MUSIC_ON"), 0) << Stored();
    Click("Sound");
    EXPECT_TRUE(sm->SfxMuted);
    EXPECT_EQ(StoredInt("SOUND_ON"), 0);
    Click("Music");
    EXPECT_FALSE(sm->MusicMuted);
    EXPECT_TRUE(sm->MusicSource->IsPlaying());
    EXPECT_EQ(StoredInt("MUSIC_ON"), 1);
}

}  // namespace
