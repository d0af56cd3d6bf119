// Stored settings: integers by string key in a small JSON file, written atomically.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/SerializedDictionary.h"

namespace engine {

// The file lives in `$XDG_CONFIG_HOME/skerry/settings.json` (default `~/.config/skerry/`). A missing
// file reads as "no settings". An unreadable or corrupt one also does: that is reported once on stderr,
// naming the file and the reason, and a corrupt file is kept beside it before the next write replaces
// it, as `settings.json.bad`, or `.bad.1`, `.bad.2`… when earlier ones are kept, so nothing the player
// had is lost for good. Never fatal.
// Settings are kept only in regular files. A symlink is followed and what it leads to is read and
// written (the link stays); a folder, device, pipe or socket under the name is refused by name and left
// as it is, and the settings last for the run.
// The file is a list of {"Key": name, "Value": integer} elements. Files of the first form, one object
// {"SOUND_ON": 1, "MUSIC_ON": 0}, still read, and become a list at the next write.
class Settings {
public:
    // Uses `directory` (created on first write) instead of the default location.
    explicit Settings(std::filesystem::path directory);
    // Settings kept in `file` itself, whatever its name (its folder is created on first write).
    static Settings AtFile(std::filesystem::path file);
    // Fresh settings that read nothing and write nothing: a run of its own, so no run changes the
    // player's choices and no earlier run changes this one.
    static Settings InMemory();
    // The default directory from the environment ($XDG_CONFIG_HOME, else $HOME/.config, else none).
    static std::filesystem::path DefaultDirectory();

    bool HasKey(const std::string& key) const { return _values.count(key) != 0; }
    int GetInt(const std::string& key, int fallback = 0) const;
    // Every key held, in name order.
    std::vector<std::string> Keys() const;
    // Stores the value and writes the file at once: under a lock on `NAME.lock` beside it, a temporary
    // of this writer's own, fsync, rename. Programs writing one file each leave a whole file of one of
    // them, never an empty or mixed one. A failed write is reported on stderr; the value is still kept
    // for this run.
    void SetInt(const std::string& key, int value);
    // The file read and written; empty in memory (or with no folder to use).
    std::filesystem::path FilePath() const { return _file; }
    bool IsInMemory() const { return _inMemory; }
    // The last problem met reading or writing, empty if none (for tests and the report).
    const std::string& LastError() const { return _lastError; }

private:
    void Load();
    bool Write();
    void Report(const std::string& message);
    // The message refusing `target` (what `_file` leads to), a file of type `mode` that is not regular.
    std::string Refusal(const std::filesystem::path& target, unsigned mode) const;

    Settings() = default;

    std::filesystem::path _file;
    bool _inMemory = false;
    SerializedDictionary<std::string, int> _values;
    std::string _lastError;
    bool _keepBadFile = false;
    bool _unreadable = false;      // the file (_badDevice, _badInode) was there but could not be read
    std::uint64_t _badDevice = 0;  // the damaged file read, so that only it is kept aside
    std::uint64_t _badInode = 0;
    bool _reported = false;
};

}  // namespace engine
