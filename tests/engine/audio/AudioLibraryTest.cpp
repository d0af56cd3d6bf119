// Loading a folder of clips: order, lookup by name, and problems collected rather than fatal.
#include "engine/audio/AudioLibrary.h"

#include "engine/audio/AudioClip.h"

#include "SoundFiles.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <fstream>

namespace {

using audiotest::TempFolder;
using engine::AudioLibrary;

// Builds small folders of sound files, loads each with AudioLibrary::LoadFolder and checks the
// clips, the lookup by name and the collected errors. Names lists the clips in library order, so a
// test can compare the order in one step. WriteClip gives each file its own length, which later
// tells two files with the same name apart. A file that cannot be used adds an error and does not
// stop the rest from loading.
std::vector<std::string> Names(const AudioLibrary& library) {
    std::vector<std::string> names;
    for (const auto& clip : library.Clips()) names.push_back(clip->Name());
    return names;
}

// A clip's length tells which file it came from.
void WriteClip(const std::filesystem::path& path, double seconds,
               int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
    std::filesystem::create_directories(path.parent_path());
    audiotest::WriteSound(path, audiotest::Tone(440.0, seconds, 44100, 0.3f), 1, 44100, format);
}

TEST(AudioLibrary, LoadsEveryClipUnderTheFolderInPathOrderAndFindsThemByName) {
    TempFolder folder;
    const auto& root = folder.Path();
    WriteClip(root / "b.wav", 0.10);
    WriteClip(root / "a.ogg", 0.20, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    // The extension counts in any case: this file loads as "c".
    WriteClip(root / "Sub" / "c.WAV", 0.30);
    WriteClip(root / "Sub" / "b.wav", 0.40);
    WriteClip(root / "Deep" / "er" / "d.wav", 0.50);
    // It is tried because of its extension and gives an error, while the .txt file below is passed
    // over without one.
    std::ofstream(root / "broken.wav") << "not sound";
    std::ofstream(root / "readme.txt") << "not loaded";

    const AudioLibrary library = AudioLibrary::LoadFolder(root);

    // Paths compare byte by byte: capitals before lower case, folders by their full relative path.
    EXPECT_EQ(Names(library), (std::vector<std::string>{"d", "b", "c", "a"}));
    ASSERT_NE(library.Find("b"), nullptr);
    // 0.40 s marks Sub/b.wav, which sorts before the b.wav of 0.10 s in the root, since "S" comes
    // before "b" in byte order.
    EXPECT_NEAR(library.Find("b")->Duration(), 0.40, 1e-9) << "the first file in order wins a name";
    ASSERT_NE(library.Find("a"), nullptr);
    EXPECT_NEAR(library.Find("a")->Duration(), 0.20, 0.01);
    EXPECT_EQ(library.Find("A"), nullptr) << "names are case-sensitive";
    EXPECT_EQ(library.Find("readme"), nullptr);
    EXPECT_EQ(library.Find("broken"), nullptr);

    // Errors come in path order too: the duplicate b.wav, then broken.wav. The .txt file adds
    // none.
    ASSERT_EQ(library.Errors().size(), 2u);
    EXPECT_NE(library.Errors()[0].find((root / "b.wav").string() + ": left out"), std::string::npos)
        << library.Errors()[0];
    EXPECT_NE(library.Errors()[1].find((root / "broken.wav").string() + ": cannot be read as sound"),
              std::string::npos)
        << library.Errors()[1];
}

TEST(AudioLibrary, MissingFolderGivesAnEmptyLibraryAndOneError) {
    TempFolder folder;
    const auto missing = folder.Path() / "Sounds";
    const AudioLibrary library = AudioLibrary::LoadFolder(missing);
    EXPECT_TRUE(library.Clips().empty());
    ASSERT_EQ(library.Errors().size(), 1u);
    // The whole message is compared here, so nothing may follow the reason.
    EXPECT_EQ(library.Errors()[0], missing.string() + ": no such folder");
}

}  // namespace
