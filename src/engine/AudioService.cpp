// Audio device ownership and clip folders.
#include "engine/AudioService.h"

#include <cstdio>

#include "engine/Assets.h"

namespace engine {

AudioService::AudioService(Assets& assets) : _assets(assets), _device(std::make_unique<AudioDevice>()) {}

const AudioLibrary& AudioService::Folder(const std::string& folder) {
    auto it = _folders.find(folder);
    if (it != _folders.end()) return it->second;
    std::string error;
    AudioLibrary library;
    std::filesystem::path path = _assets.ResolveFolder(folder, error);
    if (path.empty()) {
        std::fprintf(stderr, "skerry: %s\n", error.c_str());
    } else {
        library = AudioLibrary::LoadFolder(path);
        for (const std::string& e : library.Errors()) std::fprintf(stderr, "skerry: %s\n", e.c_str());
    }
    return _folders.emplace(folder, std::move(library)).first->second;
}

}  // namespace engine
