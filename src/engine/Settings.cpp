// Stored settings.
#include "engine/Settings.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/DataReader.h"
#include "engine/FileLimits.h"
#include "engine/OutputFile.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Temporaries are NAME.tmp.XXXXXX, each writer's own; NAME.tmp is what earlier builds used.
const char* const k_TmpSuffix = ".tmp";
constexpr size_t k_UniqueLength = 6;

bool IsTemporaryOf(const std::string& name, const std::string& base) {
    const std::string tmp = base + k_TmpSuffix;
    if (name.compare(0, tmp.size(), tmp) != 0) return false;
    return name.size() == tmp.size() ||
           (name.size() == tmp.size() + 1 + k_UniqueLength && name[tmp.size()] == '.');
}

// Holds an flock on NAME.lock beside the settings file for as long as it lives. The lock file stays:
// removing it would let two writers lock two different files of one name.
class FileLock {
public:
    FileLock(const fs::path& file, bool wait) {
        fs::path lock = file;
        lock += ".lock";
        _fd = ::open(lock.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (_fd < 0) {
            _why = std::strerror(errno);
            return;
        }
        int r = 0;
        while ((r = ::flock(_fd, LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {
        }
        if (r != 0) {
            _why = std::strerror(errno);
            ::close(_fd);
            _fd = -1;
        }
    }
    ~FileLock() {
        if (_fd >= 0) ::close(_fd);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const { return _fd >= 0; }
    const std::string& Why() const { return _why; }

private:
    int _fd = -1;
    std::string _why;
};

// Removes the temporaries of writes cut off before their rename. Only while no writer holds the lock
// (they make their temporaries under it), and never waiting for one: a live writer cleans up itself.
void ClearStaleTemporaries(const fs::path& file) {
    std::error_code ec;
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const std::string base = file.filename().string();
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (IsTemporaryOf(it->path().filename().string(), base) && it->is_regular_file(ec) &&
            !it->is_symlink(ec))
            stale.push_back(it->path());
    if (stale.empty()) return;
    FileLock lock(file, false);
    if (!lock.Held()) return;
    for (const fs::path& p : stale) fs::remove(p, ec);
}

// Damaged files kept aside are NAME.bad, NAME.bad.1, NAME.bad.2 and so on; past this many, none is.
constexpr int k_MostBadFiles = 1000;

fs::path BadName(const fs::path& file, int n) {
    return file.string() + ".bad" + (n == 0 ? std::string() : "." + std::to_string(n));
}

// The first name a damaged `file` would be kept under (for the message; the move looks again).
fs::path FreeBadName(const fs::path& file) {
    struct stat st {};
    for (int n = 0; n < k_MostBadFiles; ++n)
        if (::lstat(BadName(file, n).c_str(), &st) != 0) return BadName(file, n);
    return BadName(file, k_MostBadFiles);
}

// A rename that fails with EEXIST rather than replace `to`; EINVAL or ENOSYS where it cannot.
int RenameNoReplace(const fs::path& from, const fs::path& to) {
#ifdef __EMSCRIPTEN__
    // A page's file system has no such rename.
    (void)from;
    (void)to;
    errno = ENOSYS;
    return -1;
#else
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
#endif
}

// Moves `file` to the first free name of BadName, never over an earlier one.
bool MoveAside(const fs::path& file, std::string& why) {
    for (int n = 0; n < k_MostBadFiles; ++n) {
        const fs::path bad = BadName(file, n);
        if (RenameNoReplace(file, bad) == 0) return true;
        if (errno == EEXIST) continue;
        if (errno == EINVAL || errno == ENOSYS) {
            // A file system that cannot refuse to replace: look first (the lock keeps our writers out).
            struct stat st {};
            if (::lstat(bad.c_str(), &st) == 0) continue;
            if (::rename(file.c_str(), bad.c_str()) == 0) return true;
        }
        why = "the damaged file cannot be kept aside: " + std::string(std::strerror(errno));
        return false;
    }
    why = "the damaged file cannot be kept aside: " + std::to_string(k_MostBadFiles) + " are kept already";
    return false;
}

// What a file that is not a regular one is, for the message that refuses it.
std::string KindOf(mode_t mode) {
    switch (mode & S_IFMT) {
        case S_IFDIR:
            return "a folder";
        case S_IFCHR:
            return "a character device";
        case S_IFBLK:
            return "a block device";
        case S_IFIFO:
            return "a FIFO (named pipe)";
        case S_IFSOCK:
            return "a socket";
        default:
            return "not a regular file";
    }
}

// Reads to the end, or stops once `text` holds more than `limit` bytes (a file growing as it is read).
bool ReadAllFrom(int fd, std::string& text, std::uintmax_t limit) {
    char buffer[4096];
    while (text.size() <= limit) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

bool WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Writes `text` to a temporary of this writer's own beside `file`, makes it durable, and renames it
// over `file`, keeping the mode `file` had. The caller holds the lock.
bool ReplaceWhole(const fs::path& file, const std::string& text, std::string& why) {
    std::string tmp = file.string() + k_TmpSuffix + "." + std::string(k_UniqueLength, 'X');
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = true;
    // mkstemp makes the file private; a file the player had keeps its own mode.
    if (::stat(file.c_str(), &st) == 0) ok = ::fchmod(fd, st.st_mode & 07777) == 0;
    ok = ok && WriteAll(fd, text) && ::fsync(fd) == 0;
    if (!ok) why = std::strerror(errno);
    return FinishReplacement(fd, ok, tmp, file, why);
}

}  // namespace

// Holds integer settings in a dictionary and mirrors them to one JSON file. The path is fixed
// before Load runs once, and from then on reads are answered from memory while SetInt changes the
// dictionary and rewrites the whole file. Load and Write share _keepBadFile: Load raises it for
// content it cannot use, and Write then renames that file before putting a new one in its place.
// An empty _file turns loading off.
Settings::Settings(fs::path directory) {
    if (!directory.empty()) _file = directory / "settings.json";
    Load();
}

// The default constructor reads nothing, so the path has to be set before Load is called.
Settings Settings::AtFile(fs::path file) {
    Settings s;
    s._file = std::move(file);
    s.Load();
    return s;
}

Settings Settings::InMemory() {
    Settings s;
    s._inMemory = true;
    return s;
}

fs::path Settings::DefaultDirectory() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is passed over: with "conf" there and HOME set to /home/p, the
    // result is /home/p/.config/skerry.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "skerry";
    const char* home = std::getenv("HOME");
    if (home && *home) return fs::path(home) / ".config" / "skerry";
    return {};
}

void Settings::Report(const std::string& message) {
    _lastError = message;
    // Later messages still replace _lastError; just the printing stops after the first.
    if (_reported) return;
    _reported = true;
    std::fprintf(stderr, "skerry: %s\n", message.c_str());
}

int Settings::GetInt(const std::string& key, int fallback) const {
    auto it = _values.find(key);
    return it == _values.end() ? fallback : it->second;
}

std::vector<std::string> Settings::Keys() const {
    std::vector<std::string> keys;
    for (const auto& [key, value] : _values) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::string Settings::Refusal(const fs::path& target, unsigned mode) const {
    const std::string name =
        target == _file ? _file.string() : _file.string() + ": leads to " + target.string() + ", which";
    return name + ": is " + KindOf(static_cast<mode_t>(mode)) +
           ", not a regular file; settings are neither read from it nor written to it, and last for this "
           "run only";
}

void Settings::Load() {
    if (_file.empty()) return;
    const fs::path& file = _file;
    fs::path target;
    std::string why;
    if (!ResolveLinks(file, target, why)) {
        Report(file.string() + ": cannot be read (" + why + "); starting with no settings");
        return;
    }
    // Looked at before opening, so that a pipe is never opened (that would wait for a writer), a
    // device never read, and nothing is made beside either.
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        if (errno == ENOENT)
            ClearStaleTemporaries(target);
        else
            Report(file.string() + ": cannot be read (" + std::strerror(errno) +
                   "); starting with no settings");
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        Report(Refusal(target, st.st_mode));
        return;
    }
    ClearStaleTemporaries(target);
    // Non-blocking all the same, in case the name was swapped for a pipe since the look above.
    int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    std::string text;
    bool ok = fd >= 0 && ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        ::close(fd);
        Report(Refusal(target, st.st_mode));
        return;
    }
    // A settings file holds a few numbers: one far bigger is no file of ours, and is kept aside unread.
    bool tooBig = ok && static_cast<std::uintmax_t>(st.st_size) > FileLimits::k_Settings;
    ok = ok && (tooBig || ReadAllFrom(fd, text, FileLimits::k_Settings));
    tooBig = tooBig || text.size() > FileLimits::k_Settings;
    if (!ok) why = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    if (!ok) {
        // Its values are unknown, not absent: writing over it would lose them.
        _unreadable = true;
        _badDevice = st.st_dev;
        _badInode = st.st_ino;
        Report(file.string() + ": cannot be read (" + why +
               "); starting with no settings, and the file is not written over");
        return;
    }
    std::string unparsed;
    nlohmann::json doc = ParseJsonText(text, unparsed);
    const fs::path bad = FreeBadName(target);
    const std::string keptAside = "; starting with no settings (the file is kept as " +
                                  (target == file ? bad.filename() : bad).string() +
                                  " when settings are next saved)";
    // Kept aside only while it is still this file: another program may have replaced it meanwhile.
    _badDevice = st.st_dev;
    _badInode = st.st_ino;
    if (tooBig) {
        _keepBadFile = true;
        Report(file.string() + ": " + FileLimits::TooBig(FileLimits::k_Settings) + keptAside);
        return;
    }
    if (doc.is_array()) {
        // Our own writes are whole lists, so a broken one was edited or damaged: keep all of it aside.
        if (std::string loadError = _values.Load(doc); !loadError.empty()) {
            _keepBadFile = true;
            Report(file.string() + ": " + loadError + keptAside);
        }
        return;
    }
    if (doc.is_discarded() || !doc.is_object()) {
        _keepBadFile = true;
        // The parser's own reason (where the text breaks, a key said twice) where it has one.
        Report(file.string() +
               (doc.is_discarded() && !unparsed.empty() ? unparsed + ", not a list of settings"
                                                        : ": not a JSON list of settings") +
               keptAside);
        return;
    }
    // The first form of the file, one object of keys, as earlier builds wrote it.
    for (auto& [key, value] : doc.items()) {
        int v = 0;
        if (ReadJsonValue(value, v).empty()) {
            _values[key] = v;
            continue;
        }
        Report(file.string() + ": field \"" + key + "\" is not a 32-bit integer; ignored");
    }
}

void Settings::SetInt(const std::string& key, int value) {
    _values[key] = value;
    Write();
}

bool Settings::Write() {
    if (_inMemory) return true;
    if (_file.empty()) {
        Report(
            "no settings folder (neither XDG_CONFIG_HOME nor HOME is set); settings last for this run only");
        return false;
    }
    std::error_code ec;
    fs::path file;
    std::string why;
    bool ok = ResolveLinks(_file, file, why);
    struct stat st {};
    // Refused before anything is made beside it (the folder, the lock).
    if (ok && ::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        Report(Refusal(file, st.st_mode));
        return false;
    }
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (ok) fs::create_directories(folder, ec);
    // Another program may be writing the same file: one writer at a time, from the move aside of a
    // damaged file to the rename, so no write undoes another's or lands on a half-made temporary.
    std::optional<FileLock> lock;
    if (ok) {
        lock.emplace(file, true);
        ok = lock->Held();
        if (!ok) why = lock->Why();
    }
    // Looked at again under the lock: another program may have changed it meanwhile.
    const bool exists = ok && ::stat(file.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        Report(Refusal(file, st.st_mode));
        return false;
    }
    if (exists && _unreadable && st.st_dev == _badDevice && st.st_ino == _badInode) {
        Report(_file.string() +
               ": could not be read at the start, so it is not written over; settings last "
               "for this run only");
        return false;
    }
    if (ok && _keepBadFile) {
        if (exists && st.st_dev == _badDevice && st.st_ino == _badInode) ok = MoveAside(file, why);
        if (ok) _keepBadFile = false;
    }
    if (ok) ok = ReplaceWhole(file, _values.Save().dump(2) + "\n", why);
    if (!ok) {
        Report(_file.string() + ": cannot be written (" + why + "); settings last for this run only");
        return false;
    }
    // Make the rename itself durable.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
#ifdef __EMSCRIPTEN__
    // A page's files live in memory: the browser's storage keeps the file only once it is copied there.
    EM_ASM(if (Module.skerryStoreSettings) Module.skerryStoreSettings(););
#endif
    return true;
}

}  // namespace engine
