// Comparing the reports of two runs that should have played the same game.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace skerry_test {

// Empty when reports `a` and `b` hold the same seed, events, final state, frames and shown frames; else
// what parts them, short enough to read: the first event that differs (from both), the final state's
// fields that differ, the seeds and counts of frames.
std::string ReportDifference(const nlohmann::json& a, const nlohmann::json& b);

}  // namespace skerry_test
