// Asset path resolution, JSON reading and asynchronous completion.
#include "engine/Assets.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/DataReader.h"
#include "engine/FileLimits.h"

namespace engine {

namespace fs = std::filesystem;

// Turns asset paths into files under one root, reads them and finishes deferred loads. A path is
// first checked as text, then joined to the root, and Inside follows its links last, so no file is
// handed out before both checks pass. ReadJson chains Resolve, ReadText and ParseJsonText and
// stops at the first that fails. CompletePending compares against the frame number given to
// SetFrame, so that must be set first. ReportFailure and SetFailureListener share the list of
// reported messages, which lets a late listener hear earlier ones.
Assets::Assets(fs::path root) : _root(std::move(root)) {}

bool Assets::IsSafePath(const std::string& assetPath, std::string& error) {
    fs::path rel(assetPath);
    if (assetPath.empty() || rel.is_absolute() || rel.has_root_name()) {
        error = "\"" + assetPath + "\": not an asset path (must be relative to the assets folder)";
        return false;
    }
    // Compares whole parts: "Map/a..b" passes, while "Map/../Map/x" is refused although it would
    // end up inside the root.
    for (const auto& part : rel)
        if (part == "..") {
            error = "\"" + assetPath + "\": asset paths may not leave the assets folder";
            return false;
        }
    return true;
}

fs::path Assets::ResolveFolder(const std::string& assetPath, std::string& error) const {
    if (!IsSafePath(assetPath, error)) return {};
    fs::path folder = _root / assetPath;
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return Inside(folder, error) ? folder : fs::path();
    error = folder.string() + ": folder not found";
    return {};
}

fs::path Assets::Resolve(const std::string& assetPath, const std::vector<std::string>& extensions,
                         std::string& error) const {
    if (!IsSafePath(assetPath, error)) return {};
    std::string problem;  // the first name that is there but is no file to read: said rather than "not found"
    for (const auto& ext : extensions) {
        fs::path candidate = _root / (assetPath + ext);
        std::error_code ec;
        // The first regular file decides: if its links lead out of the root, the result is empty
        // with Inside's error, and later extensions are not tried.
        if (fs::is_regular_file(candidate, ec)) return Inside(candidate, error) ? candidate : fs::path();
        // A dangling link or a loop is still there: lstat sees it where stat cannot. A folder under the
        // bare name is no attempt at a file when an extension is tried too.
        if (problem.empty() && fs::exists(fs::symlink_status(candidate, ec)) &&
            (!ext.empty() || !fs::is_directory(candidate, ec)))
            problem = candidate.string() + ": " + FileProblem(candidate);
    }
    // Names only the first extension: with {".json"}, "Map/A" is reported as "Map/A.json" under
    // the root.
    std::string tried = (_root / assetPath).string();
    if (!extensions.empty()) tried += extensions.front();
    error = problem.empty() ? tried + ": file not found" : problem;
    return {};
}

std::string Assets::FileProblem(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        std::string why = std::strerror(errno);
        // The system's text starts with a capital; lowered because it lands inside a sentence, in
        // brackets.
        if (!why.empty()) why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
        return "cannot be read (" + why + ")";
    }
    if (S_ISREG(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return "is a directory";
    if (S_ISFIFO(st.st_mode)) return "is a named pipe, not a file";
    if (S_ISSOCK(st.st_mode)) return "is a socket, not a file";
    return "is a device, not a file";
}

bool Assets::ReadText(const fs::path& file, std::string& text, std::string& error, std::uintmax_t limit) {
    text.clear();
    // Checked before opening: a folder opens and reads as nothing, a pipe waits for a writer.
    if (std::string problem = FileProblem(file); !problem.empty()) {
        error = file.string() + ": " + problem;
        return false;
    }
    if (!FileLimits::Fits(file, limit, error)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return false;
    }
    // In pieces, up to the limit: a file may grow while it is read, or state no size (/proc).
    char piece[65536];
    // The byte count, not the stream's state, ends the loop, because the last short piece sets the
    // fail state yet holds data. A file of 70000 bytes gives 65536, then 4464, then 0, which stops
    // it.
    while (in.read(piece, sizeof piece), in.gcount() > 0) {
        text.append(piece, static_cast<size_t>(in.gcount()));
        if (text.size() > limit) {
            text.clear();
            error = file.string() + ": " + FileLimits::TooBig(limit);
            return false;
        }
    }
    if (in.bad()) {
        error = file.string() + ": cannot be read";
        return false;
    }
    return true;
}

nlohmann::json Assets::ReadJson(const std::string& assetPath, std::string& error) const {
    fs::path file = Resolve(assetPath, {".json"}, error);
    std::string text;
    if (file.empty() || !ReadText(file, text, error))
        return nlohmann::json(nlohmann::json::value_t::discarded);
    std::string why;
    nlohmann::json doc = ParseJsonText(text, why);
    // The parser's reason brings its own leading colon, giving "FILE:3:5: not valid JSON".
    if (doc.is_discarded()) error = file.string() + why;
    return doc;
}

void Assets::CompletePending() {
    std::vector<Pending> due;
    std::vector<Pending> later;
    // Both lists are split off before anything runs, since a completing load may call LoadAsync
    // and add to _pending. A request made in frame 5 waits while _frame is 5 and is due at 6.
    for (auto& p : _pending) (p.frame < _frame ? due : later).push_back(std::move(p));
    _pending = std::move(later);
    for (auto& p : due) p.complete();
}

bool Assets::Inside(const fs::path& file, std::string& error) const {
    std::error_code ec;
    // The root is made canonical too; otherwise a root that is itself reached through a link would
    // match none of its own files.
    fs::path root = fs::weakly_canonical(fs::absolute(_root, ec), ec);
    fs::path real = fs::canonical(file, ec);
    if (ec) {
        error = file.string() + ": cannot be read (" + ec.message() + ")";
        return false;
    }
    // Compared part by part, not as text, so a root "/a/assets" does not contain "/a/assets2/x".
    // The file is inside when every part of the root was matched.
    auto [r, f] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    if (r == root.end()) return true;
    error = file.string() + ": refused, it links to " + real.string() + ", outside the assets folder " +
            root.string();
    return false;
}

std::vector<long long> Assets::Stamp(const std::string& assetPath) const {
    std::vector<long long> out;
    for (const char* ext : {"", ".json", ".png"}) {
        std::error_code ec;
        fs::path file = _root / (assetPath + ext);
        auto status = fs::status(file, ec);
        if (ec || !fs::is_regular_file(status)) {
            // Absent files still take two places, so the stamp always has six numbers in a fixed
            // order, and Load sees a file that appears as a difference.
            out.insert(out.end(), {-1, -1});
            continue;
        }
        auto time = fs::last_write_time(file, ec);
        out.push_back(ec ? -1 : static_cast<long long>(time.time_since_epoch().count()));
        auto size = fs::file_size(file, ec);
        out.push_back(ec ? -1 : static_cast<long long>(size));
    }
    return out;
}

void Assets::ReportFailure(const std::string& message) {
    if (std::find(_reported.begin(), _reported.end(), message) != _reported.end()) return;
    // Recorded before the listener is called, so the same message reported again from inside it
    // returns at once.
    _reported.push_back(message);
    std::fprintf(stderr, "skerry: %s\n", message.c_str());
    if (_listener) _listener(message);
}

void Assets::SetFailureListener(std::function<void(const std::string& message)> listener) {
    _listener = std::move(listener);
    if (_listener)
        for (const std::string& message : _reported) _listener(message);
}

}  // namespace engine
