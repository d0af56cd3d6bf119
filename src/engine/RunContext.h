// The slot an engine keeps for the program built on it: its own state for one run.
#pragma once

namespace engine {

// What a program keeps for one run of an engine (its managers, its run-wide values), as a class of its
// own derived from this one. The engine owns it (Engine::SetRunContext) and destroys it after its
// scenes, whose destroy hooks may still read it; a new engine starts with none.
class RunContext {
public:
    RunContext() = default;
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;
    virtual ~RunContext() = default;
};

}  // namespace engine
