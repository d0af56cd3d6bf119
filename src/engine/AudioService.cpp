// Audio device ownership and clip folders.
#include "engine/AudioService.h"

#include <cstdio>

#include "engine/Assets.h"

namespace engine {

// Keeps one loaded library per folder string, so only the first request for a folder goes through
// Assets, which the folder loader then uses to resolve the path and to check files.
AudioService::AudioService(Assets& assets) : _assets(assets), _device(std::make_unique<AudioDevice>()) {}

std::shared_ptr<SoundFolder> SoundFolder::LoadAsset(Assets& assets, const std::string& path,
                                                    std::string& error) {
    std::filesystem::path folder = assets.ResolveFolder(path, error);
    if (folder.empty()) return nullptr;
    auto out = std::make_shared<SoundFolder>();
    out->Library = AudioLibrary::LoadFolder(
        folder,
        [&assets](const std::filesystem::path& file, std::string& why) { return assets.Inside(file, why); });
    return out;
}

const AudioLibrary& AudioService::Folder(const std::string& folder) {
    auto it = _folders.find(folder);
    if (it != _folders.end()) return it->second->Library;
    // A missing folder is reported by the asset loader; the clips that did load still play.
    std::shared_ptr<const SoundFolder> loaded = _assets.Load<SoundFolder>(folder);
    if (loaded) {
        for (const std::string& e : loaded->Library.Errors()) _assets.ReportProblem(e);
    } else {
        // The empty folder is cached as well, so later requests for a missing one return no clips
        // without trying the load again.
        loaded = std::make_shared<SoundFolder>();
    }
    // Map entries stay put when others are added, so references handed out earlier remain valid.
    return _folders.emplace(folder, std::move(loaded)).first->second->Library;
}

}  // namespace engine
