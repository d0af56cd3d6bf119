// Stored settings: round trip, corrupt and odd files, atomic writes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/FileLimits.h"
#include "engine/Settings.h"
#include "support/EngineFixture.h"

using engine::Settings;
using skerry_test::TempDir;

namespace {
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const char* const k_MusicOffList = R"([{"Key": "MUSIC_ON", "Value": 0}])";
}  // namespace

TEST(SettingsTest, MissingFileReadsEmptyAndValuesSurviveARestart) {
    TempDir dir;
    {
        // The test never makes this folder, so reading must accept its absence and the first
        // SetInt must create it. The inner scope ends this object before the next one reads.
        Settings s(dir.Path() / "skerry");
        EXPECT_FALSE(s.HasKey("SOUND_ON"));
        EXPECT_EQ(s.GetInt("SOUND_ON", 1), 1);
        EXPECT_TRUE(s.LastError().empty());
        s.SetInt("SOUND_ON", 0);
        s.SetInt("MUSIC_ON", 1);
    }
    Settings again(dir.Path() / "skerry");
    // Each fallback is the opposite of the stored value, so a lost key fails the check instead of
    // passing by its default.
    EXPECT_EQ(again.GetInt("SOUND_ON", 1), 0);
    EXPECT_EQ(again.GetInt("MUSIC_ON", 0), 1);
    // Nothing is left behind by the atomic write.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "skerry" / "settings.json.tmp"));
}

TEST(SettingsTest, CorruptFileReadsEmptyIsReportedKeptAsideAndRewritten) {
    TempDir dir;
    std::filesystem::create_directories(dir.Path());
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before Settings opens it.
    std::ofstream(dir.Path() / "settings.json") << "{\"SOUND_ON\": 0, oops";
    Settings s(dir.Path());
    EXPECT_FALSE(s.HasKey("SOUND_ON"));
    EXPECT_NE(s.LastError().find("settings.json"), std::string::npos);
    s.SetInt("MUSIC_ON", 0);
    // The copy must hold the exact broken text, even after SetInt has put a good file in the
    // original place.
    EXPECT_EQ(ReadAll(dir.Path() / "settings.json.bad"), "{\"SOUND_ON\": 0, oops");
    Settings reread(dir.Path());
    EXPECT_TRUE(reread.LastError().empty());
    EXPECT_EQ(reread.GetInt("MUSIC_ON", 1), 0);
}

TEST(SettingsTest, FieldsThatAreNotIntegersAreIgnoredByName) {
    struct Case {
        const char* text;
        bool hasSound;
    };
    // 99999999999 is a whole number but exceeds the 32-bit int limit of 2147483647, so it counts
    // as unusable like the text and the fraction. -1 shows that negative values are accepted. The
    // last two rows are a list whose elements are not objects, and an empty file, which is not
    // valid JSON.
    const Case cases[] = {
        {R"({"SOUND_ON": "yes", "MUSIC_ON": 1})", false},
        {R"({"SOUND_ON": 1.5, "MUSIC_ON": 1})", false},
        {R"({"SOUND_ON": 99999999999, "MUSIC_ON": 1})", false},
        {R"({"SOUND_ON": -1, "MUSIC_ON": 1})", true},
        {R"([1, 2])", false},
        {"", false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::ofstream(dir.Path() / "settings.json") << c.text;
        Settings s(dir.Path());
        EXPECT_EQ(s.HasKey("SOUND_ON"), c.hasSound) << c.text;
        if (!c.hasSound) {
            EXPECT_FALSE(s.LastError().empty()) << c.text;
        }
    }
}

TEST(SettingsTest, UnwritableFolderKeepsValueForTheRunAndReports) {
    TempDir dir;
    // A plain file stands where the folder is needed, so nothing can be created beneath it, even
    // by a user whom permission bits do not stop.
    std::ofstream(dir.Path() / "blocker") << "a file where the folder should be";
    Settings s(dir.Path() / "blocker");
    s.SetInt("SOUND_ON", 0);
    EXPECT_EQ(s.GetInt("SOUND_ON", 1), 0);
    EXPECT_NE(s.LastError().find("cannot be written"), std::string::npos);
}

TEST(SettingsTest, DefaultDirectoryFollowsXdgConfigHome) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because a later setenv may invalidate the pointer from getenv. After
    // this, old serves only to tell whether the variable was set.
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(Settings::DefaultDirectory(), std::filesystem::path("/somewhere/config/skerry"));
    // Only an absolute path counts as a base. The check does not say which folder is used instead.
    setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    EXPECT_NE(Settings::DefaultDirectory(), std::filesystem::path("relative/is/ignored/skerry"));
    // Unset and empty are different states, so a variable that was absent is removed, not set to
    // an empty string.
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

// Files written before settings became a list of elements must keep the player's choices.
TEST(SettingsTest, TheEarlierObjectFileStillReadsAndIsRewrittenAsAList) {
    TempDir dir;
    std::ofstream(dir.Path() / "settings.json") << R"({"SOUND_ON": 0, "MUSIC_ON": 1})";
    Settings s(dir.Path());
    EXPECT_TRUE(s.LastError().empty());
    EXPECT_EQ(s.GetInt("SOUND_ON", 1), 0);
    EXPECT_EQ(s.GetInt("MUSIC_ON", 0), 1);
    // Changing one key writes the whole set, so SOUND_ON must be carried over from the old form
    // too.
    s.SetInt("MUSIC_ON", 0);
    // Comparing parsed JSON ignores spacing, but the order of list elements still counts: MUSIC_ON
    // must come before SOUND_ON.
    EXPECT_EQ(nlohmann::json::parse(ReadAll(dir.Path() / "settings.json")),
              nlohmann::json::parse(R"([{"Key": "MUSIC_ON", "Value": 0}, {"Key": "SOUND_ON", "Value": 0}])"));
    Settings reread(dir.Path());
    EXPECT_TRUE(reread.LastError().empty());
    EXPECT_EQ(reread.GetInt("SOUND_ON", 1), 0);
    EXPECT_EQ(reread.GetInt("MUSIC_ON", 1), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "settings.json.bad"));
}

// The same choices give the same file, whatever order they were made in.
TEST(SettingsTest, TheWrittenFileDoesNotDependOnTheOrderOfChoices) {
    TempDir a;
    TempDir b;
    Settings first(a.Path());
    first.SetInt("SOUND_ON", 0);
    first.SetInt("MUSIC_ON", 1);
    first.SetInt("ZOOM", 3);
    Settings second(b.Path());
    second.SetInt("ZOOM", 3);
    second.SetInt("MUSIC_ON", 1);
    second.SetInt("SOUND_ON", 0);
    // The raw text is compared here, so layout must match as well as values and order.
    EXPECT_EQ(ReadAll(a.Path() / "settings.json"), ReadAll(b.Path() / "settings.json"));
}

TEST(SettingsTest, AMalformedListIsReportedByElementAndKeptAside) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // Each reason starts with the zero-based index of the bad element. 4294967296 is 2 to the
    // power 32, which would turn into 0 if it were simply cut to 32 bits, so the range has to be
    // checked before narrowing.
    const Case cases[] = {
        {R"([{"Key": "SOUND_ON", "Value": "yes"}])", "[0].Value: must be a whole number"},
        {R"([{"Key": "MUSIC_ON", "Value": 1}, {"Key": "SOUND_ON"}])", "[1]: has no \"Value\""},
        {R"([{"Key": 1, "Value": 1}])", "[0].Key: must be a string"},
        {R"([{"Key": "SOUND_ON", "Value": 4294967296}])", "[0].Value: must be a whole number from"},
        {R"([0])", "[0]: must be an object"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::ofstream(dir.Path() / "settings.json") << c.text;
        Settings s(dir.Path());
        EXPECT_FALSE(s.HasKey("SOUND_ON")) << c.text;
        // One bad element rejects the whole list: in the second case MUSIC_ON is well formed, yet
        // it is not kept.
        EXPECT_FALSE(s.HasKey("MUSIC_ON")) << c.text;
        const std::string& error = s.LastError();
        EXPECT_NE(error.find("settings.json: " + std::string(c.reason)), std::string::npos) << error;
        EXPECT_NE(error.find("settings.json.bad"), std::string::npos) << error;
        s.SetInt("SOUND_ON", 1);
        EXPECT_EQ(ReadAll(dir.Path() / "settings.json.bad"), c.text);
        EXPECT_EQ(Settings(dir.Path()).GetInt("SOUND_ON", 0), 1) << c.text;
    }
}

TEST(SettingsTest, ARepeatedKeyInTheListReadsAsItsLastValue) {
    TempDir dir;
    std::ofstream(dir.Path() / "settings.json")
        << R"([{"Key": "SOUND_ON", "Value": 0}, {"Key": "SOUND_ON", "Value": 1}])";
    Settings s(dir.Path());
    EXPECT_TRUE(s.LastError().empty());
    // The fallback -1 matches neither stored value, so a dropped key cannot pass for either
    // element.
    EXPECT_EQ(s.GetInt("SOUND_ON", -1), 1);
}

TEST(SettingsTest, InMemorySettingsReadAndWriteNoFile) {
    TempDir dir;
    const auto home = dir.Path() / "skerry";
    {
        Settings stored(home);
        stored.SetInt("MUSIC_ON", 0);
    }
    const std::string before = ReadAll(home / "settings.json");
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    Settings s = Settings::InMemory();
    EXPECT_TRUE(s.IsInMemory());
    EXPECT_FALSE(s.HasKey("MUSIC_ON")) << "read the folder's file";
    s.SetInt("MUSIC_ON", 1);
    EXPECT_EQ(s.GetInt("MUSIC_ON", 0), 1);
    EXPECT_TRUE(s.LastError().empty()) << s.LastError();
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(ReadAll(home / "settings.json"), before);
    // The file and the lock its writes took, nothing more.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(home)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"settings.json", "settings.json.lock"}));
}

TEST(SettingsTest, ANamedFileIsUsedWhateverItsNameAndItsFolderIsMade) {
    TempDir dir;
    const auto file = dir.Path() / "a" / "b" / "choices.cfg";
    {
        Settings s = Settings::AtFile(file);
        EXPECT_EQ(s.FilePath(), file);
        s.SetInt("SOUND_ON", 0);
    }
    EXPECT_EQ(Settings::AtFile(file).GetInt("SOUND_ON", 1), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "a" / "b" / "settings.json"));
    // A corrupt named file is kept aside beside it, under its own name.
    std::ofstream(file) << "[oops";
    Settings s = Settings::AtFile(file);
    EXPECT_FALSE(s.HasKey("SOUND_ON"));
    EXPECT_NE(s.LastError().find(file.string()), std::string::npos) << s.LastError();
    s.SetInt("MUSIC_ON", 1);
    // The suffix is added to the full name, giving choices.cfg.bad; the extension is not replaced.
    EXPECT_EQ(ReadAll(file.string() + ".bad"), "[oops");
    EXPECT_EQ(Settings::AtFile(file).GetInt("MUSIC_ON", 0), 1);
}

TEST(SettingsTest, AStaleTemporaryFromACutOffWriteIsClearedAtStart) {
    TempDir dir;
    std::filesystem::create_directories(dir.Path());
    std::ofstream(dir.Path() / "settings.json") << R"([{"Key": "MUSIC_ON", "Value": 0}])";
    // A half-written temporary beside a whole file is the state left when a write stops before its
    // rename.
    std::ofstream(dir.Path() / "settings.json.tmp") << R"([{"Key": "MUSI)";
    Settings s(dir.Path());
    EXPECT_EQ(s.GetInt("MUSIC_ON", 1), 0) << "the whole file is the one read";
    // No SetInt has run, so building the object must itself have removed the temporary.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "settings.json.tmp"));
}

// Two programs (here, threads with settings of their own) writing one file must never lose it: each
// write is a whole file, none fails, and the file ends as one writer's last state.
TEST(SettingsTest, ConcurrentWritersLeaveOneWritersWholeState) {
    TempDir dir;
    const auto file = dir.Path() / "settings.json";
    constexpr int k_Writers = 8;
    constexpr int k_Rounds = 40;
    std::vector<std::string> errors(k_Writers);
    std::vector<std::thread> writers;
    for (int w = 0; w < k_Writers; ++w) {
        writers.emplace_back([&, w] {
            Settings s = Settings::AtFile(file);
            for (int round = 0; round < k_Rounds; ++round) {
                s.SetInt("WRITER", w);
                s.SetInt("ROUND", round);
                s.SetInt("CHECK", w * 1000 + round);
                if (!s.LastError().empty()) break;
            }
            errors[w] = s.LastError();
        });
    }
    for (auto& t : writers) t.join();
    for (int w = 0; w < k_Writers; ++w) EXPECT_EQ(errors[w], "") << "writer " << w;

    Settings after = Settings::AtFile(file);
    EXPECT_TRUE(after.LastError().empty()) << after.LastError();
    EXPECT_EQ(after.Keys(), (std::vector<std::string>{"CHECK", "ROUND", "WRITER"})) << ReadAll(file);
    const int w = after.GetInt("WRITER", -1);
    EXPECT_GE(w, 0);
    EXPECT_LT(w, k_Writers);
    EXPECT_EQ(after.GetInt("ROUND", -1), k_Rounds - 1) << "the last write was not a writer's last";
    EXPECT_EQ(after.GetInt("CHECK", -1), w * 1000 + k_Rounds - 1) << "a file mixed from two writers";
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

namespace {
// The kind of what is at `p` itself (a link is not followed), or 0 when nothing is there.
mode_t KindAt(const std::filesystem::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}
}  // namespace

// Settings are kept only in regular files: a device, a pipe, a folder or a socket under the name is
// named and left as it is, and the run goes on with its settings in memory.
TEST(SettingsTest, ASettingsFileThatIsNoRegularFileIsRefusedAndLeftAsItIs) {
    namespace fs = std::filesystem;
    TempDir dir;
    const fs::path copy = dir.Path() / "null";
    const bool haveCopy = ::mknod(copy.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    const fs::path folder = dir.Path() / "folder";
    fs::create_directories(folder / "inside");
    const fs::path socketPath = dir.Path() / "socket";
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
    const bool haveSocket = sock >= 0 && socketPath.string().size() < sizeof addr.sun_path &&
                            ::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    struct Case {
        fs::path file;
        mode_t kind;
        const char* says;
    };
    std::vector<Case> cases;
    // A copy of the null device comes first, so a fault spoils the copy before the real one is reached.
    if (haveCopy) cases.push_back({copy, S_IFCHR, "is a character device"});
    if (haveSocket) cases.push_back({socketPath, S_IFSOCK, "is a socket"});
    cases.push_back({folder, S_IFDIR, "is a folder"});
    if (haveCopy) cases.push_back({"/dev/null", S_IFCHR, "is a character device"});
    for (const Case& c : cases) {
        Settings s = Settings::AtFile(c.file);
        EXPECT_NE(s.LastError().find(c.file.string() + ": " + c.says), std::string::npos) << s.LastError();
        s.SetInt("SOUND_ON", 0);
        EXPECT_EQ(s.GetInt("SOUND_ON", 1), 0) << c.file << ": the value is kept for the run";
        ASSERT_EQ(KindAt(c.file), c.kind) << c.file << " was replaced";
        ASSERT_EQ(KindAt(c.file.string() + ".bad"), 0) << c.file << " was moved aside";
        ASSERT_EQ(KindAt(c.file.string() + ".lock"), 0) << c.file << " was locked for writing";
    }
    EXPECT_TRUE(fs::exists(folder / "inside"));
    if (sock >= 0) ::close(sock);
}

// Opening a pipe for reading waits for a writer; the settings must not wait at all.
TEST(SettingsTest, APipeAsTheSettingsFileDoesNotBlock) {
    TempDir dir;
    const auto fifo = dir.Path() / "settings.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    bool unblocked = false;
    // A bound, not a measure: a reader stuck in open() is let go by opening the other end.
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(m);
        if (cv.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) return;
        unblocked = true;
        int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    });
    std::string error;
    {
        Settings s(dir.Path());
        error = s.LastError();
        s.SetInt("MUSIC_ON", 0);
    }
    {
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cv.notify_one();
    watchdog.join();
    EXPECT_FALSE(unblocked) << "reading the settings waited on the pipe";
    EXPECT_NE(error.find(fifo.string() + ": is a FIFO"), std::string::npos) << error;
    EXPECT_EQ(KindAt(fifo), S_IFIFO);
    EXPECT_EQ(KindAt(fifo.string() + ".bad"), 0);
}

// A link is the player's choice of where the file lives: it stays, and what it leads to is updated.
TEST(SettingsTest, ALinkedSettingsFileKeepsItsLinkAndUpdatesTheTarget) {
    namespace fs = std::filesystem;
    TempDir dir;
    fs::create_directories(dir.Path() / "kept");
    const fs::path target = dir.Path() / "kept" / "real.json";
    std::ofstream(target) << k_MusicOffList;
    fs::create_symlink("kept/real.json", dir.Path() / "settings.json");
    fs::create_symlink(dir.Path() / "kept" / "new.json", dir.Path() / "dangling.json");
    {
        Settings s(dir.Path());
        EXPECT_TRUE(s.LastError().empty()) << s.LastError();
        EXPECT_EQ(s.GetInt("MUSIC_ON", 1), 0);
        s.SetInt("SOUND_ON", 0);
        EXPECT_TRUE(s.LastError().empty()) << s.LastError();
    }
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "settings.json"));
    EXPECT_EQ(Settings::AtFile(target).GetInt("SOUND_ON", 1), 0);
    Settings::AtFile(dir.Path() / "dangling.json").SetInt("SOUND_ON", 0);
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "dangling.json"));
    EXPECT_EQ(Settings::AtFile(dir.Path() / "kept" / "new.json").GetInt("SOUND_ON", 1), 0);
    // A damaged target is kept aside beside the target, not beside the link.
    std::ofstream(target) << "[oops";
    Settings damaged(dir.Path());
    EXPECT_NE(damaged.LastError().find(target.string() + ".bad"), std::string::npos) << damaged.LastError();
    damaged.SetInt("MUSIC_ON", 1);
    EXPECT_EQ(ReadAll(target.string() + ".bad"), "[oops");
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "settings.json"));
    EXPECT_EQ(Settings(dir.Path()).GetInt("MUSIC_ON", 0), 1);
}

// Every damaged file is kept: a second never overwrites the first, and two programs that read the same
// damaged file keep it once, not the first one's good write as well.
TEST(SettingsTest, EachDamagedFileIsKeptAsideUnderANameOfItsOwn) {
    TempDir dir;
    const auto file = dir.Path() / "settings.json";
    const std::string bad = file.string() + ".bad";
    const char* damaged[] = {"[first", "[second", "[third"};
    const std::string names[] = {bad, bad + ".1", bad + ".2"};
    for (int i = 0; i < 3; ++i) {
        std::ofstream(file) << damaged[i];
        Settings s(dir.Path());
        EXPECT_NE(s.LastError().find(names[i].substr(dir.Path().string().size() + 1)), std::string::npos)
            << s.LastError();
        s.SetInt("SOUND_ON", i);
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadAll(names[i]), damaged[i]);

    std::ofstream(file) << "[fourth";
    Settings one(dir.Path());
    Settings two(dir.Path());
    one.SetInt("SOUND_ON", 1);
    two.SetInt("MUSIC_ON", 1);
    EXPECT_EQ(ReadAll(bad + ".3"), "[fourth");
    EXPECT_FALSE(std::filesystem::exists(bad + ".4")) << ReadAll(bad + ".4");
    Settings after(dir.Path());
    EXPECT_TRUE(after.LastError().empty()) << after.LastError();
    EXPECT_EQ(after.GetInt("MUSIC_ON", 0), 1);
}

// A settings file far bigger than any the game writes is not read (it could be anything, /dev/zero's
// copy included), and like a damaged one it is kept aside whole when settings are next saved.
TEST(SettingsTest, AFileBeyondTheSettingsLimitIsRefusedUnreadAndKeptAside) {
    TempDir dir;
    std::filesystem::create_directories(dir.Path());
    const auto file = dir.Path() / "settings.json";
    std::ofstream(file) << "[]";
    std::filesystem::resize_file(file, engine::FileLimits::k_Settings + 1);  // sparse: nothing written
    Settings s(dir.Path());
    EXPECT_NE(s.LastError().find("settings.json: refused, it is bigger than 1 MiB"), std::string::npos)
        << s.LastError();
    s.SetInt("MUSIC_ON", 0);
    EXPECT_EQ(std::filesystem::file_size(dir.Path() / "settings.json.bad"),
              engine::FileLimits::k_Settings + 1);
    Settings reread(dir.Path());
    EXPECT_TRUE(reread.LastError().empty()) << reread.LastError();
    EXPECT_EQ(reread.GetInt("MUSIC_ON", 1), 0);
}

// A settings file that is there but cannot be read holds values nobody knows: it is reported, and no
// later write replaces it (the choices of this run last for the run). Played by a user who may not read
// it: the test itself, or the nobody user when it runs as root, who reads everything.
TEST(SettingsTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    namespace fs = std::filesystem;
    TempDir dir;
    const fs::path folder = dir.Path() / "settings";
    fs::create_directories(folder);
    const fs::path file = folder / "settings.json";
    const std::string kept = R"([{"Key": "BEST_RUN", "Value": 7}])";
    std::ofstream(file) << kept;
    fs::permissions(dir.Path(), fs::perms::all);
    fs::permissions(folder, fs::perms::all);
    fs::permissions(file, fs::perms::none);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
        Settings s(folder);
        const bool reported = s.LastError().find("settings.json: cannot be read") != std::string::npos;
        s.SetInt("MUSIC_ON", 0);
        const bool refused = s.LastError().find("is not written over") != std::string::npos;
        _exit(!reported ? 1 : !refused ? 2 : s.GetInt("MUSIC_ON", 1) == 0 ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not reported, 2: written over, 3: no other user, 4: value lost";
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadAll(file), kept);
}

// A file the parser refuses says why, as every other file the game reads does: where its text breaks,
// or the key said twice in one object (of a hand-edited file: the game never writes one).
TEST(SettingsTest, AFileThatIsNoJsonSaysWhereOrWhichKey) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"[{\"Key\": \"SOUND_ON\",\n \"Value\": 0,]",
         "settings.json:2:13: not valid JSON, not a list of settings"},
        {R"([{"Key": "SOUND_ON", "Key": "MUSIC_ON", "Value": 0}])",
         "settings.json: repeated key \"Key\" in one object"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::filesystem::create_directories(dir.Path());
        std::ofstream(dir.Path() / "settings.json") << c.text;
        Settings s(dir.Path());
        EXPECT_NE(s.LastError().find(c.says), std::string::npos) << s.LastError();
        EXPECT_NE(s.LastError().find("settings.json.bad"), std::string::npos) << s.LastError();
    }
}
