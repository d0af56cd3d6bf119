// The properties every loaded animator controller has, shared by the model and animation harnesses.
#pragma once

#include "FuzzSupport.h"
#include "engine/ModelAnimator.h"

namespace skerry_fuzz {

// Every clip has frames and a rate within (0, 120] and shows a frame of its own at any time; the
// looping states end in one without a flag, which is the only one; every trigger's clip ends.
inline void CheckController(const engine::AnimatorController& c) {
    SKERRY_FUZZ_CHECK(!c.Clips.empty());
    for (const auto& [name, clip] : c.Clips) {
        SKERRY_FUZZ_CHECK(clip.Name == name);
        SKERRY_FUZZ_CHECK(!clip.Frames.empty());
        SKERRY_FUZZ_CHECK(Within(clip.FrameRate, 0, 120) && clip.FrameRate > 0);
        for (const auto& frame : clip.Frames) SKERRY_FUZZ_CHECK(frame != nullptr);
        SKERRY_FUZZ_CHECK(std::isfinite(clip.Duration()) && clip.Duration() > 0);
        for (double t : {0.0, 0.5, 3.0, 86400.0}) {
            const int frame = clip.FrameAt(t);
            SKERRY_FUZZ_CHECK(frame >= 0 && frame < static_cast<int>(clip.Frames.size()));
        }
    }
    SKERRY_FUZZ_CHECK(!c.Looping.empty());
    for (size_t i = 0; i < c.Looping.size(); ++i) {
        SKERRY_FUZZ_CHECK(c.Looping[i].Flag.empty() == (i + 1 == c.Looping.size()));
        SKERRY_FUZZ_CHECK(c.FindClip(c.Looping[i].Clip) != nullptr);
    }
    SKERRY_FUZZ_CHECK(c.LoopingClip({}) != nullptr);
    for (const auto& [trigger, shot] : c.Triggers) {
        const engine::AnimationClip* clip = c.FindClip(shot.Clip);
        SKERRY_FUZZ_CHECK(clip != nullptr && !clip->Loop);
    }
}

}  // namespace skerry_fuzz
