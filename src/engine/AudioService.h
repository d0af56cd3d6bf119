// The engine's sound output and its clip folders, shared by every audio source.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioLibrary.h"

namespace engine {

class Assets;

// Every clip of one asset folder as an asset, so that a folder can be loaded ahead through Assets
// (LoadAsync) and AudioService::Folder then finds it in the cache.
struct SoundFolder {
    AudioLibrary Library;
    // Asset loader for a folder path ("Sounds"): null with `error` when the folder is missing; files that
    // fail to load are left out and listed in Library.Errors().
    static std::shared_ptr<SoundFolder> LoadAsset(Assets& assets, const std::string& path,
                                                  std::string& error);
};

// Owns the one AudioDevice of the run (silent when none can be opened) and keeps its clock on the
// engine's real time, so voices finish on time in fast headless runs too.
class AudioService {
public:
    explicit AudioService(Assets& assets);
    AudioDevice& Device() { return *_device; }
    // Every clip in the asset folder `folder` (e.g. "Sounds"), loaded once and cached; problems are
    // reported once on stderr and the clips that did load are still returned.
    const AudioLibrary& Folder(const std::string& folder);
    // Engine only: the real time of the frame being run.
    void SetClock(double realSeconds) { _device->SetClock(realSeconds); }

private:
    Assets& _assets;
    std::unique_ptr<AudioDevice> _device;
    std::map<std::string, std::shared_ptr<const SoundFolder>> _folders;
};

}  // namespace engine
