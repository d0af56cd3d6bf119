// Output files written through links and into pipes and devices, replacing only regular files.
#include "engine/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Symlink chains longer than this are refused, as the system itself refuses loops.
constexpr int k_MaxLinks = 40;

bool WriteAll(int fd, std::string_view bytes, int& err) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

std::string Failed(const fs::path& file, const std::string& why) {
    return file.string() + ": cannot be written (" + why + ")";
}

// The file a chain of symlinks ends at (the name itself when it is no link); false past k_MaxLinks.
bool FollowLinks(fs::path file, fs::path& out, std::string& why) {
    for (int i = 0; i <= k_MaxLinks; ++i) {
        struct stat st {};
        if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = file;
            return true;
        }
        std::error_code ec;
        fs::path to = fs::read_symlink(file, ec);
        if (ec) {
            why = ec.message();
            return false;
        }
        file = to.is_absolute() ? to : file.parent_path() / to;
    }
    why = "too many levels of symbolic links";
    return false;
}

// Runs `produce` into `fd`. A failed write is named by the system's reason, ahead of the producer's.
bool Produce(int fd, const std::function<bool(const ByteSink&, std::string&)>& produce, std::string& why) {
    int err = 0;
    ByteSink sink = [fd, &err](std::string_view bytes) { return err == 0 && WriteAll(fd, bytes, err); };
    if (produce(sink, why) && err == 0) return true;
    if (err != 0) why = std::strerror(err);
    if (why.empty()) why = "nothing to write";
    return false;
}

}  // namespace

bool ResolveLinks(const fs::path& name, fs::path& file, std::string& why) {
    return FollowLinks(name, file, why);
}

bool WriteOutputFile(const fs::path& target, std::string_view bytes, std::string& error) {
    return WriteOutputFile(
        target, [bytes](const ByteSink& sink, std::string&) { return sink(bytes); }, error);
}

bool WriteOutputFile(const fs::path& target,
                     const std::function<bool(const ByteSink& sink, std::string& why)>& produce,
                     std::string& error) {
    if (target == "-") {
        // Whatever the program printed before comes first.
        std::fflush(stdout);
        std::string why;
        if (Produce(STDOUT_FILENO, produce, why)) return true;
        error = Failed("standard output", why);
        return false;
    }
    fs::path file;
    std::string why;
    if (!FollowLinks(target, file, why)) {
        error = Failed(target, why);
        return false;
    }
    struct stat st {};
    bool exists = ::stat(file.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        error = Failed(target, "it is a folder");
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        // A pipe or a device is what the user wants to write into; replacing it would lose it.
        int fd = ::open(file.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            error = Failed(target, std::strerror(errno));
            return false;
        }
        bool ok = Produce(fd, produce, why);
        if (::close(fd) != 0 && ok) {
            ok = false;
            why = std::strerror(errno);
        }
        if (!ok) error = Failed(target, why);
        return ok;
    }

    fs::path tmp = file;
    tmp += ".tmp";
    // A temporary left by a killed run, or a link planted under its name, is ours to remove.
    ::unlink(tmp.c_str());
    mode_t mode = exists ? (st.st_mode & 07777) : 0644;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        error = Failed(target, std::strerror(errno));
        return false;
    }
    bool ok = Produce(fd, produce, why);
    if (ok && exists) ::fchmod(fd, mode);  // the umask must not narrow what the file had
    if (!FinishReplacement(fd, ok, tmp, file, why)) {
        error = Failed(target, why);
        return false;
    }
    return true;
}

bool FlushStandardOutput(std::string& error) {
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    error = std::string("standard output: cannot be written (") +
            (errno ? std::strerror(errno) : "write failed") + ")";
    return false;
}

bool FinishReplacement(int fd, bool ok, const fs::path& tmp, const fs::path& file, std::string& why) {
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    if (ok && ::rename(tmp.c_str(), file.c_str()) != 0) {
        ok = false;
        why = std::strerror(errno);
    }
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

}  // namespace engine
