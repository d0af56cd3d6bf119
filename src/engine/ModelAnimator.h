// Plays a model's sprite clips from named flags and triggers through a small state machine of data.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

class Assets;

// A run of sprite frames shown at a fixed rate.
struct AnimationClip {
    std::string Name;
    std::vector<std::shared_ptr<const Sprite>> Frames;
    float FrameRate = 10;  // frames per second, > 0
    bool Loop = true;      // a clip that does not loop holds its last frame

    // Seconds from the first frame to the end of the last one.
    double Duration() const { return static_cast<double>(Frames.size()) / FrameRate; }
    // The frame index shown `seconds` after the clip started.
    int FrameAt(double seconds) const;
};

// What an animator plays, shared by every copy of a model. Two kinds of state:
//  - looping states, chosen by flags: the first entry of Looping whose flag is set (an entry without a
//    flag always matches, so the last one is the fallback, the standing pose);
//  - one-shot states, started by triggers: the clip plays once, then the looping state the flags choose
//    takes over. A final one-shot (dying) holds its last frame and ignores every later trigger and
//    flag until the animator is reset.
struct AnimatorController {
    struct LoopingState {
        std::string Flag;  // empty: always
        std::string Clip;
    };
    struct OneShot {
        std::string Clip;
        bool Final = false;
    };

    std::map<std::string, AnimationClip> Clips;
    std::vector<LoopingState> Looping;
    std::map<std::string, OneShot> Triggers;

    // Reads {"clips": {NAME: {"frames": [...], "fps": N, "loop": B, "atlas": A}},
    //        "states": [{"clip": NAME, "while": FLAG}, ..., {"clip": NAME}],
    //        "triggers": {TRIGGER: {"clip": NAME, "final": B}}}
    // from `doc`, finding frames in the atlas "Atlas/" + (the clip's "atlas" or `defaultAtlas`). Other
    // fields of `doc` are left to the caller. On any fault returns null and sets `error` to
    // "`file`: field: reason".
    static std::shared_ptr<AnimatorController> FromJson(Assets& assets, const nlohmann::json& doc,
                                                        const std::string& defaultAtlas,
                                                        const std::string& file, std::string& error);
    // The looping state's clip for these flags, or null when no entry matches.
    const AnimationClip* LoopingClip(const std::map<std::string, bool>& flags) const;
    const AnimationClip* FindClip(const std::string& name) const;
};

// Drives `Target` from `Controller`. Flag and trigger changes show at once (the new clip's first frame
// is set in the call); the late-frame hook advances the clip by the frame's game step, so a paused game
// stops it. A clip's time is 0 at the first frame drawn after it started, whatever hook started it.
// Switching the object on resets the animator; a new Controller starts over from its looping state at
// the next advance or flag change.
class ModelAnimator : public Component {
public:
    Ref<SpriteRenderer> Target;
    std::shared_ptr<const AnimatorController> Controller;

    // Sets a named flag (any name; unknown ones are only stored). May switch the looping state.
    void SetBool(const std::string& name, bool value);
    // The flag's value; false for a flag never set.
    bool GetBool(const std::string& name) const;
    // Starts the trigger's one-shot from its first frame, cutting short any one-shot playing. Does nothing
    // for a trigger the controller does not know, or once a final one-shot has started.
    void SetTrigger(const std::string& name);
    // Clears every flag and a held final state, and starts the looping state from its first frame.
    void Reset();
    // Advances the clip by `seconds` and shows its frame; a finished one-shot hands over to the looping
    // state. The late-frame hook calls it; public for tools and tests.
    void Advance(float seconds);

    // The clip playing (empty when there is none), its frame index and seconds since it started.
    const std::string& CurrentClip() const;
    int CurrentFrame() const;
    double ClipTime() const { return _time; }
    // True from the moment a final one-shot starts until Reset.
    bool IsFinal() const { return _final; }

protected:
    void OnEnable() override;
    void OnLateFrame() override;

private:
    void Enter(const AnimationClip* clip, bool oneShot, bool final);
    void EnterLooping();
    void Show();

    std::map<std::string, bool> _flags;
    const AnimationClip* _clip = nullptr;  // points into Controller, which this component keeps alive
    std::shared_ptr<const AnimatorController> _playing;  // the controller _clip belongs to
    double _time = 0;
    bool _oneShot = false;
    bool _final = false;
    long _enteredFrame = -1;
};

}  // namespace engine
