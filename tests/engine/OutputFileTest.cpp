// Program outputs: regular files replaced whole, links written through, pipes and devices written into.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>

#include "engine/OutputFile.h"
#include "support/EngineFixture.h"
#include "support/Files.h"

namespace fs = std::filesystem;
using engine::WriteOutputFile;
using skerry_test::ReadAll;
using skerry_test::TempDir;

namespace {

// No "NAME.tmp" anywhere in `dir`.
bool NoTemporaries(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".tmp") return false;
    return true;
}

ino_t Inode(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

namespace {
// A character device node of the kernel's own (1, 3 is "null", 1, 7 is "full") at `path`, made in a
// test's folder so that a fault replaces only the copy; false where nodes cannot be made.
bool MakeDevice(const fs::path& path, unsigned minor) {
    return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
}
}  // namespace

TEST(OutputFileTest, RegularFilesAreReplacedWholeAndLinksAreWrittenThrough) {
    TempDir dir;
    fs::create_directories(dir.Path() / "sub");
    const fs::path file = dir.Path() / "report.json";
    const fs::path target = dir.Path() / "sub" / "real.json";
    std::ofstream(file) << "old";
    std::ofstream(target) << "old target";
    fs::permissions(file, fs::perms(0600));
    fs::create_symlink("sub/real.json", dir.Path() / "link.json");            // relative
    fs::create_symlink(dir.Path() / "link.json", dir.Path() / "chain.json");  // a link to a link
    fs::create_symlink("sub/new.json", dir.Path() / "dangling.json");

    std::string error;
    const ino_t before = Inode(file);
    ASSERT_TRUE(WriteOutputFile(file, "new", error)) << error;
    EXPECT_EQ(ReadAll(file), "new");
    EXPECT_NE(Inode(file), before) << "written in place, not replaced by a rename";
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0600));

    for (const char* name : {"link.json", "chain.json"}) {
        ASSERT_TRUE(WriteOutputFile(dir.Path() / name, name, error)) << error;
        EXPECT_TRUE(fs::is_symlink(dir.Path() / name)) << name << " was replaced";
        EXPECT_EQ(ReadAll(target), name);
    }
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "link.json"));
    ASSERT_TRUE(WriteOutputFile(dir.Path() / "dangling.json", "made", error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "dangling.json"));
    EXPECT_EQ(ReadAll(dir.Path() / "sub" / "new.json"), "made");

    // A leftover temporary (or a link planted under its name) does not stand in the way.
    fs::create_symlink(dir.Path() / "elsewhere", dir.Path() / "report.json.tmp");
    ASSERT_TRUE(WriteOutputFile(file, "again", error)) << error;
    EXPECT_EQ(ReadAll(file), "again");
    EXPECT_FALSE(fs::exists(dir.Path() / "elsewhere"));
    EXPECT_TRUE(NoTemporaries(dir.Path()));
    EXPECT_TRUE(NoTemporaries(dir.Path() / "sub"));
}

TEST(OutputFileTest, PipesAndDevicesAreWrittenIntoNotReplaced) {
    TempDir dir;
    const fs::path fifo = dir.Path() / "pipe.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Read and write end in one: the writer's open does not wait for a reader, and the bytes wait here.
    int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    std::string error;
    EXPECT_TRUE(WriteOutputFile(fifo, "through the pipe", error)) << error;
    char buf[64] = {};
    ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "through the pipe");
    EXPECT_TRUE(fs::is_fifo(fifo));

    const fs::path null = dir.Path() / "null";
    const fs::path full = dir.Path() / "full";
    if (!MakeDevice(null, 3) || !MakeDevice(full, 7)) GTEST_SKIP() << "device nodes cannot be made here";
    EXPECT_TRUE(WriteOutputFile(null, "gone", error)) << error;
    EXPECT_TRUE(fs::is_character_file(null));
    // A full device is a failure, said as one, and the device stays what it was.
    error.clear();
    EXPECT_FALSE(WriteOutputFile(full, "no room", error));
    EXPECT_NE(error.find(full.string() + ": cannot be written"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_character_file(full));
    EXPECT_TRUE(NoTemporaries(dir.Path()));
}

TEST(OutputFileTest, FailuresLeaveNoTemporaryAndNameTheFile) {
    TempDir dir;
    fs::create_directories(dir.Path() / "folder");
    struct Case {
        fs::path target;
        const char* why;
    } cases[] = {
        {dir.Path() / "folder", "it is a folder"},
        {dir.Path() / "no-such-folder" / "x.json", "No such file"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(WriteOutputFile(c.target, "x", error)) << c.target;
        EXPECT_NE(error.find(c.target.string() + ": cannot be written"), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
    // A loop of links ends.
    fs::create_symlink(dir.Path() / "b", dir.Path() / "a");
    fs::create_symlink(dir.Path() / "a", dir.Path() / "b");
    std::string error;
    EXPECT_FALSE(WriteOutputFile(dir.Path() / "a", "x", error));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "folder"));
    EXPECT_TRUE(NoTemporaries(dir.Path()));

    // An output written piece by piece that fails half-way leaves the old file whole, and says why.
    const fs::path file = dir.Path() / "report.json";
    std::ofstream(file) << "old";
    auto halfWay = [](const engine::ByteSink& sink, std::string& why) {
        if (!sink("new, first half")) return false;
        why = "the second half was lost";
        return false;
    };
    EXPECT_FALSE(WriteOutputFile(file, halfWay, error));
    EXPECT_NE(error.find(file.string() + ": cannot be written (the second half was lost)"), std::string::npos)
        << error;
    EXPECT_EQ(ReadAll(file), "old");
    EXPECT_TRUE(NoTemporaries(dir.Path()));
    auto pieces = [](const engine::ByteSink& sink, std::string&) { return sink("new, ") && sink("whole"); };
    ASSERT_TRUE(WriteOutputFile(file, pieces, error)) << error;
    EXPECT_EQ(ReadAll(file), "new, whole");
}
