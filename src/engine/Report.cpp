// Report state and events.
#include "engine/Report.h"

#include <cmath>

namespace engine {

double ReportTime(double seconds) {
    return std::round(seconds * 1e6) / 1e6;
}

void Report::FillState(nlohmann::json& state) const {
    for (auto& [name, provider] : _providers) provider(state);
}

void Report::LogEvent(const std::string& kind, nlohmann::json fields) {
    nlohmann::json e = fields.is_object() ? std::move(fields) : nlohmann::json::object();
    auto [t, frame] = _clock ? _clock() : std::pair<double, long>{0, 0};
    e["t"] = ReportTime(t);
    e["frame"] = frame;
    e["kind"] = kind;
    _events.push_back(std::move(e));
}

}  // namespace engine
