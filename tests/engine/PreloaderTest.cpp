// The preloader: loads through the asynchronous path, counts arrivals and failures, fills the cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Preloader.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// A text file as an asset, counting how often one is read from disk.
struct TextAsset {
    std::string Text;
    static inline int s_reads = 0;
    static std::shared_ptr<TextAsset> LoadAsset(Assets& assets, const std::string& path, std::string& error) {
        ++s_reads;
        std::filesystem::path file = assets.Resolve(path, {".txt"}, error);
        if (file.empty()) return nullptr;
        auto out = std::make_shared<TextAsset>();
        std::getline(std::ifstream(file), out->Text);
        return out;
    }
};

class PreloaderTest : public skerry_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        TextAsset::s_reads = 0;
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(_dir.Path() / "assets" / (name + ".txt")) << text << "\n";
    }
    Preloader& Make() { return E().CreateObject("Preloader").AddComponent<Preloader>(); }
};

// Nothing is read while the first frame runs; every asset arrives at the next frame's boundary, and
// later loads are served from the cache even once the files are gone.
TEST_F(PreloaderTest, AsksInItsFirstFrameAndEverythingArrivesOnTheNext) {
    std::filesystem::create_directories(_dir.Path() / "assets" / "Text");
    Write("Text/a", "alpha");
    Write("Text/b", "beta");
    Preloader& p = Make();
    p.Add<TextAsset>("Text/a");
    p.Add<TextAsset>("Text/b");
    EXPECT_EQ(p.Count(), 2);
    EXPECT_FALSE(p.IsDone());

    Step();
    EXPECT_EQ(TextAsset::s_reads, 0);
    EXPECT_EQ(p.ArrivedCount(), 0);
    EXPECT_FALSE(p.IsDone());

    Step();
    EXPECT_EQ(TextAsset::s_reads, 2);
    EXPECT_EQ(p.ArrivedCount(), 2);
    EXPECT_EQ(p.FailedCount(), 0);
    EXPECT_TRUE(p.IsDone());

    std::filesystem::remove_all(_dir.Path() / "assets" / "Text");
    auto a = E().GetAssets().Load<TextAsset>("Text/a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Text, "alpha");
    EXPECT_EQ(TextAsset::s_reads, 2);
}

// A missing asset is reported by the loader and counts as arrived, so start-up never waits for it.
TEST_F(PreloaderTest, AMissingAssetCountsAsArrivedAndIsReported) {
    Write("here", "x");
    Preloader& p = Make();
    p.Add<TextAsset>("here");
    p.Add<TextAsset>("Nowhere/gone");
    testing::internal::CaptureStderr();
    Step(2);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(p.IsDone());
    EXPECT_EQ(p.ArrivedCount(), 2);
    EXPECT_EQ(p.FailedCount(), 1);
    EXPECT_NE(err.find("Nowhere/gone"), std::string::npos) << err;
}

// The list is fixed at the first frame: an empty one is done once that frame has run, a late Add is not
// waited for.
TEST_F(PreloaderTest, TheListIsFixedAtTheFirstFrame) {
    Preloader& p = Make();
    EXPECT_FALSE(p.IsDone());
    Step();
    EXPECT_TRUE(p.IsDone());
    p.Add<TextAsset>("late");
    EXPECT_EQ(p.Count(), 0);
    Step(2);
    EXPECT_TRUE(p.IsDone());
    EXPECT_EQ(TextAsset::s_reads, 0);
}

}  // namespace
