// The run's report: state snapshots gathered from providers, and a log of events.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/OutputFile.h"

namespace engine {

// Field names are a contract with tests and tools: add fields freely, never rename or drop one.
class Report {
public:
    using Provider = std::function<void(nlohmann::json& state)>;
    using Listener = std::function<void(const nlohmann::json& event)>;

    // Where logged events go. Kept: in memory, for Events() (the default, what tests read). Spooled:
    // written out as they come, in the layout Write gives them, to an unnamed file in the system's
    // temporary folder (in memory if none can be made, or from the point that file cannot take more,
    // a full folder), so a run of any length holds none of them.
    // Dropped: nothing will read them. Switching moves the events kept so far to the new store; those
    // spooled or dropped before are gone from Events() and Write.
    enum class EventStore { Kept, Spooled, Dropped };
    void SetEventStore(EventStore store);

    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Adds (or replaces) a named provider; each adds its fields to every state snapshot.
    void SetStateProvider(const std::string& name, Provider provider) {
        _providers[name] = std::move(provider);
    }
    void RemoveStateProvider(const std::string& name) { _providers.erase(name); }
    // Runs every provider, in name order, on `state`.
    void FillState(nlohmann::json& state) const;

    // Appends an event {"t", "frame", "kind", ...fields}. The time and frame come from the clock function.
    // The listener, if any, sees it first, whatever the store. Passing fields takes the whole JSON
    // library (<nlohmann/json.hpp>); an event of no fields does not.
    void LogEvent(const std::string& kind, nlohmann::json fields);
    void LogEvent(const std::string& kind);
    // The events kept; empty unless the store is Kept.
    const nlohmann::json& Events() const;
    // Events logged so far, whatever the store.
    long EventCount() const { return _count; }
    void SetClock(std::function<std::pair<double, long>()> clock) { _clock = std::move(clock); }
    void SetListener(Listener listener) { _listener = std::move(listener); }

    // Hands `sink` the bytes of `document` (an object) with the events under "events", exactly those of
    // `document["events"] = events; document.dump(1) + "\n"`, the spooled events read back a piece at
    // a time. False when the sink refuses a piece or the spool cannot be read (`error` says why).
    // Here and in the functions below, bytes that are not UTF-8 (a folder's name from the command line)
    // print as U+FFFD instead of throwing.
    bool Write(nlohmann::json document, const ByteSink& sink, std::string& error) const;

private:
    // Appends one event in its place in the events array as Write prints it.
    void Spool(const nlohmann::json& event);
    // Moves the pending spool text to the file; what the file refuses stays in memory, as does all
    // that follows.
    void FlushSpool();

    std::map<std::string, Provider> _providers;
    // Behind a pointer so that this header, which every engine user reads, needs only the JSON
    // library's declarations.
    std::unique_ptr<nlohmann::json> _events;
    std::function<std::pair<double, long>()> _clock;
    Listener _listener;
    EventStore _store = EventStore::Kept;
    long _count = 0;
    long _spooled = 0;
    int _spoolFd = -1;
    long long _spoolFileBytes = 0;  // the spool's first bytes, those the file holds
    std::string _spoolText;         // the rest: waiting for the file, or all of it once the file failed
    bool _spoolInMemory = false;    // no file, or one that could not take more
};

// Rounds a time for the report so that fixed-step sums print as a person expects (4.5, not 4.50000001).
double ReportTime(double seconds);

// Appends `element` to `out` as `dump(1)` prints it in an array at the top level of an object: its
// separator from the one before (none before the first), a line break and its lines two spaces in.
// Such elements, between "[" and "\n ]" ("[]" for none), are the array as the whole dump prints it.
void AppendTopLevelElement(std::string& out, const nlohmann::json& element, bool first);
// Hands `sink` the bytes of `document.dump(1) + "\n"` (`document` an object) with an array under `key`
// whose elements `elements` hands the sink itself, as AppendTopLevelElement prints them; `empty` says
// there are none. False, with `error`, when the sink refuses a piece or `elements` fails.
bool WriteWithTopLevelArray(nlohmann::json document, const std::string& key, bool empty,
                            const std::function<bool(const ByteSink& sink, std::string& error)>& elements,
                            const ByteSink& sink, std::string& error);

}  // namespace engine
