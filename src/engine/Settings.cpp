// Stored settings.
#include "engine/Settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/DataReader.h"

namespace engine {

namespace fs = std::filesystem;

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

void Settings::Load() {
    if (_file.empty()) return;
    fs::path file = FilePath();
    std::error_code ec;
    // A write cut off before its rename leaves its temporary behind; the settings file itself is whole.
    fs::path tmp = file;
    tmp += ".tmp";
    // symlink_status does not follow links, so a link or a folder with the temporary's name is
    // left alone.
    if (fs::is_regular_file(fs::symlink_status(tmp, ec))) fs::remove(tmp, ec);
    if (!fs::exists(file, ec)) return;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Report(file.string() + ": cannot be read; starting with no settings");
        return;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string unparsed;
    nlohmann::json doc = ParseJsonText(buffer.str(), unparsed);
    const std::string keptAside = "; starting with no settings (the file is kept as " +
                                  file.filename().string() + ".bad when settings are next saved)";
    if (doc.is_array()) {
        // Our own writes are whole lists, so a broken one was edited or damaged: keep all of it aside.
        if (std::string why = _values.Load(doc); !why.empty()) {
            // The dictionary's Load changes nothing unless every element reads, so one bad element
            // leaves _values empty, not half filled.
            _keepBadFile = true;
            Report(file.string() + ": " + why + keptAside);
        }
        return;
    }
    if (doc.is_discarded() || !doc.is_object()) {
        _keepBadFile = true;
        Report(file.string() + ": not a JSON list of settings" + keptAside);
        return;
    }
    // The first form of the file, one object of keys, as earlier builds wrote it.
    for (auto& [key, value] : doc.items()) {
        int v = 0;
        // An empty result means success. A field that fails is reported and skipped, and the loop
        // goes on to the remaining ones.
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
    // Tested before the path, because in-memory settings have an empty _file too and would
    // otherwise report a missing folder.
    if (_inMemory) return true;
    if (_file.empty()) {
        Report(
            "no settings folder (neither XDG_CONFIG_HOME nor HOME is set); settings last for this run only");
        return false;
    }
    std::error_code ec;
    // A bare file name has an empty parent path; "." gives a folder that can be created here and
    // opened for the sync below.
    const fs::path folder = _file.has_parent_path() ? _file.parent_path() : fs::path(".");
    fs::create_directories(folder, ec);
    fs::path file = FilePath();
    if (_keepBadFile) {
        fs::rename(file, fs::path(file.string() + ".bad"), ec);
        _keepBadFile = false;
    }
    // Save sorts by key, so equal settings produce the same text.
    std::string text = _values.Save().dump(2) + "\n";

    fs::path tmp = file;
    tmp += ".tmp";
    // The temporary sits in the same folder, since a rename is atomic only within one filesystem.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    if (ok) {
        const char* p = text.data();
        size_t left = text.size();
        while (ok && left > 0) {
            // write may take fewer bytes than asked: if 60 of 100 go out, p moves on by 60 and the
            // loop retries with 40 left.
            ssize_t n = ::write(fd, p, left);
            if (n < 0)
                ok = false;
            else {
                p += n;
                left -= static_cast<size_t>(n);
            }
        }
        // Data is flushed before the rename, so the final name does not come to point at unwritten
        // content. Having ok last makes fsync and close run even after a failed write.
        ok = ::fsync(fd) == 0 && ok;
        ok = ::close(fd) == 0 && ok;
    }
    if (ok) ok = ::rename(tmp.c_str(), file.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        Report(file.string() + ": cannot be written; settings last for this run only");
        return false;
    }
    // Make the rename itself durable.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Syncing the folder is best effort: the new file is already in place, so a failure here does
    // not change the result.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace engine
