// Keeps what a run's frames take from the input and writes it as a script that replays the run headless.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/Script.h"
#include "engine/input/Input.h"

namespace engine {
class Time;
}

namespace skerry_app {

// The names of the pointer's phases in a script's "pointer" action: "down", "move", "up", "cancel".
const char* PointerPhaseName(engine::Input::Phase phase);
std::optional<engine::Input::Phase> PointerPhaseFromName(const std::string& name);

// A recording: every pointer event, key press and window left behind that a frame took, as the script
// actions "pointer", "key" and "leave" due at the real time just before that frame, so that a headless
// run of the script hands each one to the same frame.
class Recorder {
public:
    // `start` holds how the run starts (seed, island or map, fullscreen, sound switches, the stored
    // settings); its seconds and actions are ignored.
    explicit Recorder(Script start);

    // Whether the view filled the display when the run's first frame came (a window's is known only
    // once it is open).
    void SetFullscreen(bool fullscreen) { _start.Fullscreen = fullscreen; }
    // Keeps one thing the frame being run took; call from the input's listener (Input::SetTakenListener),
    // with the run's clock.
    void Take(const engine::Time& time, const engine::Input::Taken& taken);
    // Things kept so far (keys with no name that reads back as the same key are left out: no key the
    // game answers is one of them).
    size_t Count() const { return _taken.size(); }

    // The script of the run, ended at real time `seconds`: the start's fields, "seconds", and one action
    // a line in the order the frames took them.
    std::string Text(double seconds) const;
    // Writes Text(seconds) to `file` as the report is written (see engine::WriteOutputFile); false with
    // `error` naming the file and why.
    bool Write(const std::string& file, double seconds, std::string& error) const;

private:
    struct Entry {
        double At;
        engine::Input::Taken Taken;
    };
    std::string ActionLine(const Entry& entry) const;

    Script _start;
    std::vector<Entry> _taken;
};

}  // namespace skerry_app
