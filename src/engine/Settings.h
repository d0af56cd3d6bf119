// Stored settings: integers by string key in a small JSON file, written atomically.
#pragma once

#include <filesystem>
#include <string>

#include "engine/SerializedDictionary.h"

namespace engine {

// The file lives in `$XDG_CONFIG_HOME/skerry/settings.json` (default `~/.config/skerry/`). A missing
// file reads as "no settings". An unreadable or corrupt one also does: that is reported once on stderr,
// naming the file and the reason, and the bad file is kept beside it as `settings.json.bad` before the
// next write replaces it, so nothing the player had is lost for good. Never fatal.
// The file is a list of {"Key": name, "Value": integer} elements. Files of the first form, one object
// {"SOUND_ON": 1, "MUSIC_ON": 0}, still read, and become a list at the next write.
class Settings {
public:
    // Uses `directory` (created on first write) instead of the default location.
    explicit Settings(std::filesystem::path directory);
    // The default directory from the environment ($XDG_CONFIG_HOME, else $HOME/.config, else none).
    static std::filesystem::path DefaultDirectory();

    bool HasKey(const std::string& key) const { return _values.count(key) != 0; }
    int GetInt(const std::string& key, int fallback = 0) const;
    // Stores the value and writes the file at once (temporary file, flush, fsync, rename). A failed
    // write is reported on stderr; the value is still kept for this run.
    void SetInt(const std::string& key, int value);
    std::filesystem::path FilePath() const { return _directory / "settings.json"; }
    // The last problem met reading or writing, empty if none (for tests and the report).
    const std::string& LastError() const { return _lastError; }

private:
    void Load();
    bool Write();
    void Report(const std::string& message);

    std::filesystem::path _directory;
    SerializedDictionary<std::string, int> _values;
    std::string _lastError;
    bool _keepBadFile = false;
    bool _reported = false;
};

}  // namespace engine
