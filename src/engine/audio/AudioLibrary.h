// Every sound clip in an asset folder, found by asset name.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip;

class AudioLibrary {
public:
    // An empty library.
    AudioLibrary() = default;

    // Loads every .wav and .ogg file (extension in any case) in the folder and its subfolders, in order
    // of their path relative to the folder, compared byte by byte, so the order never depends on the
    // file system. A clip's asset name is its file name without extension. Files that fail to load, and
    // files whose name was already taken by an earlier one, are left out and described in Errors(); a
    // missing folder gives an empty library and one error. Never throws. With `accept`, a file it
    // refuses (false, with the reason set) is left out and described too.
    static AudioLibrary LoadFolder(
        const std::filesystem::path& folder,
        const std::function<bool(const std::filesystem::path&, std::string&)>& accept = {});

    // The clip with exactly this name (case-sensitive), or nullptr.
    std::shared_ptr<AudioClip> Find(std::string_view name) const;
    // All clips, in load order.
    const std::vector<std::shared_ptr<AudioClip>>& Clips() const { return _clips; }
    // One line per problem, each naming the file and the reason.
    const std::vector<std::string>& Errors() const { return _errors; }

private:
    std::vector<std::shared_ptr<AudioClip>> _clips;
    std::vector<std::string> _errors;
};

}  // namespace engine
