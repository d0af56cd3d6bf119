// The model animator's state machine and the reading of its controller data.
#include "engine/ModelAnimator.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/Assets.h"
#include "engine/DataReader.h"
#include "engine/Engine.h"
#include "engine/render/SpriteAtlas.h"

namespace engine {

namespace {

// Frame boundaries fall exactly on sums of the fixed step (three 1/30 s steps make one 10 fps frame);
// float rounding must not push such a sum just below the boundary.
constexpr double k_FrameSlack = 1e-4;

constexpr float k_MaxFrameRate = 120;

// A clip of "clips": {NAME: {"frames": [...], "fps": N, "loop": B, "atlas": A}}; `doc` is the whole file,
// where a fault of the default atlas is reported.
bool ReadClip(Assets& assets, const DataField& doc, const DataField& j, const std::string& defaultAtlas,
              AnimationClip& clip) {
    if (!j.IsObject()) return j.Fail("must be an object");
    if (!j.OnlyFields({"frames", "fps", "loop", "atlas"})) return false;
    std::string atlasName = defaultAtlas;
    if (j["atlas"].Exists() && !j["atlas"].ReadName(atlasName)) return false;
    const std::string fpsWhy = "must be a number above 0 and at most 120";
    if (!j["fps"].Read(clip.FrameRate, 0.0f, k_MaxFrameRate, fpsWhy)) return false;
    // Zero is refused on its own because the range above starts at 0. Duration divides by the
    // rate, and FrameAt multiplies by it, so a rate of 0 would hold frame 0 for good.
    if (clip.FrameRate <= 0) return j["fps"].Fail(fpsWhy);
    if (!j["loop"].ReadOptional(clip.Loop)) return false;
    const DataField frames = j["frames"];
    if (!frames.Exists()) return frames.Fail("missing");
    if (!frames.IsArray() || frames.Size() == 0)
        return frames.Fail("must be a non-empty list of sprite names");
    std::string why;
    auto atlas = assets.Load<SpriteAtlas>("Atlas/" + atlasName, why);
    if (!atlas)
        return (j["atlas"].Exists() ? j["atlas"] : doc["atlas"])
            .Fail("atlas \"" + atlasName + "\" could not be loaded" + (why.empty() ? "" : " (" + why + ")"));
    for (size_t i = 0; i < frames.Size(); ++i) {
        std::string name;
        if (!frames[i].Read(name, "must be a sprite name")) return false;
        auto sprite = atlas->Find(name);
        if (!sprite) return frames[i].Fail("no sprite \"" + name + "\" in atlas \"" + atlasName + "\"");
        // The clip shares ownership of its sprites, so it does not rely on the local atlas handle
        // to keep them alive.
        clip.Frames.push_back(std::move(sprite));
    }
    return true;
}

}  // namespace

// ---- AnimationClip

int AnimationClip::FrameAt(double seconds) const {
    const int count = static_cast<int>(Frames.size());
    if (count == 0) return 0;
    // At 10 fps, 0.25 s gives 2.5 and so frame 2. Three float steps that sum to 0.0999999 give
    // 0.999999, which the slack lifts past 1, so frame 1 shows on time. A negative time counts as
    // 0.
    int frame = static_cast<int>(std::floor(std::max(0.0, seconds) * FrameRate + k_FrameSlack));
    // With 4 frames, a computed frame 5 wraps to 1 when looping and is held at 3 when not.
    return Loop ? frame % count : std::min(frame, count - 1);
}

// ---- AnimatorController

const AnimationClip* AnimatorController::FindClip(const std::string& name) const {
    auto it = Clips.find(name);
    return it == Clips.end() ? nullptr : &it->second;
}

// The order of Looping is the priority. With {moving: walk} before {no flag: idle}, walk wins
// while moving is set and idle plays otherwise. A flag missing from the map counts as off. The
// first match ends the search even when FindClip does not know its clip, so the result can be null
// there too.
const AnimationClip* AnimatorController::LoopingClip(const std::map<std::string, bool>& flags) const {
    for (const LoopingState& s : Looping) {
        if (!s.Flag.empty()) {
            auto it = flags.find(s.Flag);
            if (it == flags.end() || !it->second) continue;
        }
        return FindClip(s.Clip);
    }
    return nullptr;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(Assets& assets, const nlohmann::json& json,
                                                                 const std::string& defaultAtlas,
                                                                 const std::string& file,
                                                                 std::string& error) {
    DataReader reader(file, error);
    const DataField doc = reader.Root(json);
    if (!doc.IsObject()) return doc.Fail("must be a JSON object");
    // The controller is filled step by step but handed out only once everything has passed; a
    // fault drops the partial one and returns null.
    auto c = std::make_shared<AnimatorController>();

    if (!doc["clips"].IsObject() || doc["clips"].Size() == 0)
        return doc["clips"].Fail("must be an object of one or more named clips");
    // Clips are read before states and triggers, because knownClip checks their names against the
    // finished map.
    for (const DataField& j : doc["clips"].Members()) {
        AnimationClip clip;
        clip.Name = j.Key();
        if (!ReadClip(assets, doc, j, defaultAtlas, clip)) return nullptr;
        // ModelAnimator keeps a raw pointer to a clip in this map. Map nodes stay in place, so
        // such a pointer holds for as long as the controller lives.
        c->Clips.emplace(j.Key(), std::move(clip));
    }

    // Reads the "clip" field of `j` into `out` and requires it to name a clip read above. Later
    // lookups of that name can then be dereferenced without a null check.
    auto knownClip = [&](const DataField& j, std::string& out) {
        if (!j["clip"].ReadName(out)) return false;
        return c->FindClip(out) || j["clip"].Fail("unknown clip \"" + out + "\"");
    };

    const DataField states = doc["states"];
    if (!states.IsArray() || states.Size() == 0)
        return states.Fail("must be a list of one or more {\"clip\", \"while\"} entries");
    for (size_t i = 0; i < states.Size(); ++i) {
        const DataField s = states[i];
        if (!s.IsObject()) return s.Fail("must be an object");
        LoopingState state;
        if (!s.OnlyFields({"clip", "while"}) || !knownClip(s, state.Clip) ||
            (s["while"].Exists() && !s["while"].ReadName(state.Flag)))
            return nullptr;
        // The flagless entry must be the last one and no other. [{idle}, {walk, while moving}]
        // fails at its first entry, since LoopingClip would stop there every time. A controller
        // read here therefore has a looping clip for any set of flags.
        const bool last = i + 1 == states.Size();
        if (state.Flag.empty() && !last)
            return s.Fail("has no \"while\", so the entries after it could never play");
        if (!state.Flag.empty() && last)
            return s["while"].Fail("the last entry must have none, so that something always plays");
        c->Looping.push_back(std::move(state));
    }

    if (const DataField triggers = doc["triggers"]; triggers.Exists()) {
        if (!triggers.IsObject()) return triggers.Fail("must be an object of named triggers");
        for (const DataField& t : triggers.Members()) {
            if (!t.IsObject()) return t.Fail("must be an object");
            OneShot shot;
            if (!t.OnlyFields({"clip", "final"}) || !knownClip(t, shot.Clip) ||
                !t["final"].ReadOptional(shot.Final))
                return nullptr;
            // Clips loop by default, so a clip used by a trigger has to turn looping off itself.
            // The same clip may still serve as a looping state, where it holds its last frame.
            if (c->FindClip(shot.Clip)->Loop)
                return t["clip"].Fail("clip \"" + shot.Clip +
                                      "\" loops, so it would never end; give it \"loop\": false");
            c->Triggers.emplace(t.Key(), std::move(shot));
        }
    }
    return c;
}

// ---- ModelAnimator

void ModelAnimator::SetBool(const std::string& name, bool value) {
    // The flag is stored even while a one-shot plays or no controller is set, so the next
    // EnterLooping chooses by its current value.
    _flags[name] = value;
    if (_oneShot || _final || !Controller) return;
    const AnimationClip* clip = Controller->LoopingClip(_flags);
    // Entering only on a change lets callers set the same flag every frame without throwing the
    // clip back to frame 0.
    if (clip != _clip || _playing != Controller) Enter(clip, false, false);
}

bool ModelAnimator::GetBool(const std::string& name) const {
    auto it = _flags.find(name);
    return it != _flags.end() && it->second;
}

// Firing the trigger of the one-shot already playing restarts it, since Enter puts the time back
// to 0.
void ModelAnimator::SetTrigger(const std::string& name) {
    if (_final || !Controller) return;
    auto it = Controller->Triggers.find(name);
    if (it == Controller->Triggers.end()) return;
    if (const AnimationClip* clip = Controller->FindClip(it->second.Clip))
        Enter(clip, true, it->second.Final);
}

void ModelAnimator::Reset() {
    // The flags go first because EnterLooping chooses by them; after a reset the choice falls to
    // the entry without a flag.
    _flags.clear();
    _oneShot = false;
    _final = false;
    EnterLooping();
}

void ModelAnimator::Advance(float seconds) {
    // This check comes before any use of _clip, which still points into the old controller.
    // _playing keeps that controller alive until Enter replaces both. `seconds` is not added, so
    // the new clip begins at time 0.
    if (_playing != Controller) {
        // A new controller starts over from its looping state.
        _oneShot = false;
        _final = false;
        EnterLooping();
        return;
    }
    if (!_clip) return;
    _time += seconds;
    // Uses the same slack as FrameAt, so both agree on the boundary: 3 frames at 10 fps end at 0.3
    // s, when 0.3 * 10 reaches 3.
    const bool ended = _time * _clip->FrameRate + k_FrameSlack >= static_cast<double>(_clip->Frames.size());
    // A final one-shot skips the hand-over and keeps showing its last frame. Time left over past
    // the end of an ordinary one-shot is dropped, and the looping clip starts at 0.
    if (_oneShot && !_final && ended) {
        _oneShot = false;
        EnterLooping();
        return;
    }
    Show();
}

const std::string& ModelAnimator::CurrentClip() const {
    static const std::string s_none;
    return _clip ? _clip->Name : s_none;
}

int ModelAnimator::CurrentFrame() const {
    if (!_clip) return 0;
    // A one-shot never wraps, whatever its clip says.
    if (_oneShot)
        return std::min(_clip->FrameAt(_time), std::max(0, static_cast<int>(_clip->Frames.size()) - 1));
    return _clip->FrameAt(_time);
}

void ModelAnimator::OnEnable() {
    Reset();
}

void ModelAnimator::OnLateFrame() {
    Engine* e = Object().GetEngine();
    if (!e) return;
    // The frame a clip starts in is its time 0, whether it started in a hook before or after this one.
    if (e->GetTime().FrameCount() == _enteredFrame) return;
    Advance(e->GetTime().DeltaTime());
}

// Every change of clip passes through here, so _clip and _playing change together and the raw
// pointer stays within a controller this component owns. `clip` must come from the current
// Controller, or be null.
void ModelAnimator::Enter(const AnimationClip* clip, bool oneShot, bool final) {
    _clip = clip;
    _playing = Controller;
    _time = 0;
    // With no clip both marks stay off; otherwise SetBool would return early with nothing playing
    // that could end.
    _oneShot = oneShot && clip;
    _final = final && clip;
    Engine* e = Object().GetEngine();
    // OnLateFrame compares this with the current frame, so a clip entered in frame 7 first
    // advances in frame 8. Without an engine that hook returns before the comparison.
    _enteredFrame = e ? e->GetTime().FrameCount() : -1;
    Show();
}

void ModelAnimator::EnterLooping() {
    Enter(Controller ? Controller->LoopingClip(_flags) : nullptr, false, false);
}

// With no clip, the renderer keeps the sprite it had. CurrentFrame stays within 0 and the frame
// count minus 1, so the index is valid once the list is known not to be empty.
void ModelAnimator::Show() {
    if (!_clip || _clip->Frames.empty()) return;
    if (SpriteRenderer* r = Target.Get()) r->SetSprite(_clip->Frames[static_cast<size_t>(CurrentFrame())]);
}

}  // namespace engine
