// The run's report: state snapshots gathered from providers, and a log of events.
#pragma once

#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

// Field names are a contract with tests and tools: add fields freely, never rename or drop one.
class Report {
public:
    using Provider = std::function<void(nlohmann::json& state)>;

    // Adds (or replaces) a named provider; each adds its fields to every state snapshot.
    void SetStateProvider(const std::string& name, Provider provider) {
        _providers[name] = std::move(provider);
    }
    void RemoveStateProvider(const std::string& name) { _providers.erase(name); }
    // Runs every provider, in name order, on `state`.
    void FillState(nlohmann::json& state) const;

    // Appends an event {"t", "frame", "kind", ...fields}. The time and frame come from the clock function.
    void LogEvent(const std::string& kind, nlohmann::json fields = nlohmann::json::object());
    const nlohmann::json& Events() const { return _events; }
    void SetClock(std::function<std::pair<double, long>()> clock) { _clock = std::move(clock); }

private:
    std::map<std::string, Provider> _providers;
    nlohmann::json _events = nlohmann::json::array();
    std::function<std::pair<double, long>()> _clock;
};

// Rounds a time for the report so that fixed-step sums print as a person expects (4.5, not 4.50000001).
double ReportTime(double seconds);

}  // namespace engine
