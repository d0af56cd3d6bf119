// Loading a folder of sound files into clips.
#include "engine/audio/AudioLibrary.h"

#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace engine {

namespace {

// Builds a set of uniquely named clips out of a folder tree. Paths are gathered first, then
// sorted, and loaded only after that, because the first file to claim a name keeps it. A file that
// is refused, fails or repeats a name adds one error and the loop moves on, so callers get
// whatever did load.
bool IsSoundFile(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".wav" || ext == ".ogg";
}

}  // namespace

AudioLibrary AudioLibrary::LoadFolder(
    const std::filesystem::path& folder,
    const std::function<bool(const std::filesystem::path&, std::string&)>& accept) {
    namespace fs = std::filesystem;
    AudioLibrary library;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        library._errors.push_back(folder.string() + ": " +
                                  (fs::exists(folder, ec) ? "not a folder" : "no such folder"));
        return library;
    }

    std::vector<fs::path> files;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    // The error_code form of increment does not throw for file system errors. Such an error ends
    // the walk, but the files found so far are still loaded.
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec so that one entry whose type cannot be read is passed over without
        // ending the walk.
        std::error_code typeError;
        if (it->is_regular_file(typeError) && IsSoundFile(it->path())) files.push_back(it->path());
    }
    if (ec)
        library._errors.push_back(folder.string() + ": could not be listed completely (" + ec.message() +
                                  ")");

    std::sort(files.begin(), files.end(), [&](const fs::path& a, const fs::path& b) {
        // The generic form uses forward slashes on every platform. "a-b.wav" comes before
        // "a/b.wav", since '-' is 45 and '/' is 47.
        return a.lexically_relative(folder).generic_string() < b.lexically_relative(folder).generic_string();
    });

    for (const fs::path& file : files) {
        std::string error;
        if (accept && !accept(file, error)) {
            library._errors.push_back(std::move(error));
            continue;
        }
        std::shared_ptr<AudioClip> clip = AudioClip::Load(file, error);
        if (!clip) {
            library._errors.push_back(std::move(error));
        } else if (library.Find(clip->Name())) {
            // With "sfx/hit.ogg" and "ui/hit.wav", both named "hit", the one in sfx sorts first
            // and stays.
            library._errors.push_back(file.string() + ": left out, a clip named '" + clip->Name() +
                                      "' was already loaded from an earlier file");
        } else {
            library._clips.push_back(std::move(clip));
        }
    }
    return library;
}

std::shared_ptr<AudioClip> AudioLibrary::Find(std::string_view name) const {
    const auto it =
        std::find_if(_clips.begin(), _clips.end(), [&](const auto& clip) { return clip->Name() == name; });
    return it == _clips.end() ? nullptr : *it;
}

}  // namespace engine
