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
    // Resolve through the asset root so a folder path can never leave it.
    if (folder.find("..") != std::string::npos || folder.empty() || folder[0] == '/') {
        std::fprintf(stderr, "skerry: \"%s\": not an asset folder\n", folder.c_str());
    } else {
        library = AudioLibrary::LoadFolder(_assets.Root() / folder);
        for (const std::string& e : library.Errors()) std::fprintf(stderr, "skerry: %s\n", e.c_str());
    }
    return _folders.emplace(folder, std::move(library)).first->second;
}

}  // namespace engine
