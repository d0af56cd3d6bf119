// The recording of a run's input, and its script.
#include "app/Recorder.h"

#include "engine/OutputFile.h"
#include "engine/Report.h"
#include "engine/Time.h"

namespace skerry_app {

namespace {
constexpr const char* k_PhaseNames[] = {"down", "move", "up", "cancel"};
constexpr engine::Input::Phase k_Phases[] = {engine::Input::Phase::Down, engine::Input::Phase::Move,
                                             engine::Input::Phase::Up, engine::Input::Phase::Cancel};

// "Shift+Alt+Tab": the chord a "key" action names, or "" when the key's name would not read back as it.
std::string ChordName(engine::Input::Key key, int modifiers) {
    std::string name = engine::Input::KeyName(key);
    if (name.empty()) return "";
    if (modifiers & engine::Input::Alt) name = "Alt+" + name;
    if (modifiers & engine::Input::Shift) name = "Shift+" + name;
    engine::Input::Key back = 0;
    int backModifiers = 0;
    if (!engine::Input::ParseChord(name, back, backModifiers) || back != key) return "";
    return name;
}
}  // namespace

const char* PointerPhaseName(engine::Input::Phase phase) {
    for (size_t i = 0; i < std::size(k_Phases); ++i)
        if (k_Phases[i] == phase) return k_PhaseNames[i];
    return "move";
}

std::optional<engine::Input::Phase> PointerPhaseFromName(const std::string& name) {
    for (size_t i = 0; i < std::size(k_Phases); ++i)
        if (name == k_PhaseNames[i]) return k_Phases[i];
    return std::nullopt;
}

Recorder::Recorder(Script start) : _start(std::move(start)) {
    _start.Seconds.reset();
    _start.Actions.clear();
}

void Recorder::Take(const engine::Time& time, const engine::Input::Taken& taken) {
    // A key that cannot be named cannot be one the game looks for (it asks for its keys by name).
    if (taken.What == engine::Input::Taken::Kind::Key && ChordName(taken.KeyCode, taken.Modifiers).empty())
        return;
    // Queued before this frame began: at the real time the frame started from, which a headless run
    // reaches just before it runs this frame.
    _taken.push_back({engine::ReportTime(time.RealTime() - time.Step()), taken});
}

std::string Recorder::ActionLine(const Entry& entry) const {
    nlohmann::json a = {{"at", entry.At}};
    const engine::Input::Taken& t = entry.Taken;
    switch (t.What) {
        case engine::Input::Taken::Kind::Key:
            a["key"] = ChordName(t.KeyCode, t.Modifiers);
            break;
        case engine::Input::Taken::Kind::WindowLeft:
            a["leave"] = true;
            break;
        case engine::Input::Taken::Kind::Pointer: {
            // Floats as doubles print in full and read back as the same floats.
            nlohmann::json p = {
                {"phase", PointerPhaseName(t.PointerPhase)},
                {"point", {static_cast<double>(t.Position.x), static_cast<double>(t.Position.y)}}};
            if (t.FromTouch) p["touch"] = true;
            a["pointer"] = std::move(p);
            break;
        }
    }
    return a.dump();
}

std::string Recorder::Text(double seconds) const {
    std::string text = "{\n";
    auto field = [&text](const char* key, const nlohmann::json& value) {
        text += " \"" + std::string(key) +
                "\": " + value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ",\n";
    };
    field("seed", _start.Seed.value_or(1));
    field("seconds", engine::ReportTime(seconds));
    field("fullscreen", _start.Fullscreen.value_or(false));
    if (_start.Island) field("island", *_start.Island);
    if (!_start.Map.empty()) field("map", _start.Map);
    if (_start.DisableMusic) field("disableMusic", true);
    if (_start.DisableSfx) field("disableSfx", true);
    nlohmann::json settings = nlohmann::json::object();
    for (const auto& [key, value] : _start.Settings) settings[key] = value;
    field("settings", settings);
    text += " \"actions\": [";
    for (size_t i = 0; i < _taken.size(); ++i) text += (i ? ",\n  " : "\n  ") + ActionLine(_taken[i]);
    text += _taken.empty() ? "]\n}\n" : "\n ]\n}\n";
    return text;
}

bool Recorder::Write(const std::string& file, double seconds, std::string& error) const {
    return engine::WriteOutputFile(file, Text(seconds), error);
}

}  // namespace skerry_app
