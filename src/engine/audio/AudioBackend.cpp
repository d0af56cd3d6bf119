// Opening and closing the OpenAL device; making sources and uploading clips into buffers.
#include "engine/audio/AudioBackend.h"

#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#if defined(__unix__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace engine {

bool AudioBackend::s_deviceHeld = false;

namespace {

// Probing backends with no sound card makes the system's audio libraries print a screenful of errors.
// Hide them while the device opens, unless someone asked for OpenAL's own log to debug exactly that.
class StderrHush {
public:
    StderrHush() {
#if defined(__unix__)
        if (std::getenv("ALSOFT_LOGLEVEL") != nullptr) return;
        std::fflush(stderr);
        _saved = dup(STDERR_FILENO);
        const int sink = open("/dev/null", O_WRONLY);
        if (_saved >= 0 && sink >= 0) dup2(sink, STDERR_FILENO);
        if (sink >= 0) close(sink);
#endif
    }
    ~StderrHush() {
#if defined(__unix__)
        if (_saved < 0) return;
        std::fflush(stderr);
        dup2(_saved, STDERR_FILENO);
        close(_saved);
#endif
    }
    StderrHush(const StderrHush&) = delete;
    StderrHush& operator=(const StderrHush&) = delete;

private:
    int _saved = -1;
};

}  // namespace

AudioBackend::AudioBackend(std::string_view deviceName) {
    const std::string label =
        deviceName.empty() ? "the default sound device" : "sound device '" + std::string(deviceName) + "'";
    if (s_deviceHeld) {
        Problem = "a sound device is already open in this process";
    } else {
        const std::string name(deviceName);
        StderrHush hush;
        ALCdevice* device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
        ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
        if (!device) {
            Problem = label + " could not be opened";
        } else if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
            Problem = label + " opened but its mixing context could not be made";
            if (context) alcDestroyContext(context);
            alcCloseDevice(device);
        } else {
            _device = device;
            _context = context;
            s_deviceHeld = true;
            const ALCchar* actual = alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
            Name = actual ? actual : name;
            _discards = Name == k_DiscardingDevice;
        }
    }
#ifdef __EMSCRIPTEN__
    // OpenAL Soft's silent driver, which headless runs ask for, has no counterpart in the browser's
    // OpenAL: such a run goes without a device, as quietly as it would with that driver.
    if (const char* drivers = std::getenv("ALSOFT_DRIVERS"); drivers && std::string(drivers) == "null")
        return;
#endif
    if (!IsOpen()) std::fprintf(stderr, "audio: %s; running without sound\n", Problem.c_str());
}

AudioBackend::~AudioBackend() {
    Close();
}

void AudioBackend::Close() {
    if (!IsOpen()) return;
    for (ALuint source : _sources) {
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
    }
    if (!_sources.empty()) alDeleteSources(static_cast<ALsizei>(_sources.size()), _sources.data());
    for (const Upload& upload : _uploads) alDeleteBuffers(1, &upload.Buffer);
    _sources.clear();
    _uploads.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(_context);
    alcCloseDevice(_device);
    _context = nullptr;
    _device = nullptr;
    s_deviceHeld = false;
}

ALuint AudioBackend::CreateSource() {
    if (!IsOpen()) return 0;
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return 0;
    // Game sounds are flat: no distance fall-off, no panning by position.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    _sources.push_back(source);
    return source;
}

void AudioBackend::DeleteSource(ALuint source) {
    if (!IsOpen() || source == 0) return;
    const auto it = std::find(_sources.begin(), _sources.end(), source);
    if (it == _sources.end()) return;
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
    _sources.erase(it);
}

void AudioBackend::ForgetDeadClips() {
    // A clip that is gone is attached to no source (voices hold their clip), so its buffer can go.
    std::erase_if(_uploads, [](const Upload& upload) {
        if (!upload.Clip.expired()) return false;
        alDeleteBuffers(1, &upload.Buffer);
        return true;
    });
}

ALuint AudioBackend::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    if (!IsOpen() || !clip) return 0;
    ForgetDeadClips();
    for (const Upload& upload : _uploads)
        if (upload.Key == clip.get()) return upload.Buffer;

    // Nothing is heard from a device that discards what it mixes, so a clip is only counted there (which
    // says a clip that cannot be decoded just as an upload would) and no source plays it: a headless
    // game's minute of music was a tenth of its CPU. How long a voice plays is measured on the clock,
    // never asked of OpenAL, so nothing else changes.
    if (_discards) {
        clip->Frames();
        return 0;
    }
    // 16-bit is what every OpenAL accepts, and it halves the copy the mixer keeps.
    std::vector<int16_t> pcm = clip->Pcm16();
    if (pcm.empty()) return 0;
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(buffer, clip->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip->SampleRate());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    _uploads.push_back({clip, clip.get(), buffer});
    return buffer;
}

}  // namespace engine
