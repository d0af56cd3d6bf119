// The model animator's state machine and the reading of its controller data.
#include "engine/ModelAnimator.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/render/SpriteAtlas.h"

namespace engine {

namespace {

// Frame boundaries fall exactly on sums of the fixed step (three 1/30 s steps make one 10 fps frame);
// float rounding must not push such a sum just below the boundary.
constexpr double k_frameSlack = 1e-4;

constexpr float k_maxFrameRate = 120;

// A reader that remembers the first fault as "file: field: reason".
class Reader {
public:
    Reader(const std::string& file, std::string& error) : _file(file), _error(error) {}

    bool Fail(const std::string& field, const std::string& reason) {
        if (_ok) _error = _file + ": " + field + ": " + reason;
        _ok = false;
        return false;
    }
    bool Ok() const { return _ok; }

    // Every key of `j` is one of `known`.
    bool OnlyKnown(const nlohmann::json& j, const std::string& where,
                   std::initializer_list<const char*> known) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool found =
                std::any_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; });
            if (!found) return Fail(Join(where, it.key()), "unknown field");
        }
        return true;
    }
    static std::string Join(const std::string& where, const std::string& key) {
        return where.empty() ? key : where + "." + key;
    }

private:
    const std::string& _file;
    std::string& _error;
    bool _ok = true;
};

bool ReadString(Reader& r, const nlohmann::json& j, const std::string& where, const char* key,
                std::string& out, bool required) {
    if (!j.contains(key)) return required ? r.Fail(Reader::Join(where, key), "missing") : true;
    if (!j[key].is_string() || j[key].get<std::string>().empty())
        return r.Fail(Reader::Join(where, key), "must be a non-empty string");
    out = j[key].get<std::string>();
    return true;
}

bool ReadBool(Reader& r, const nlohmann::json& j, const std::string& where, const char* key, bool& out) {
    if (!j.contains(key)) return true;
    if (!j[key].is_boolean()) return r.Fail(Reader::Join(where, key), "must be true or false");
    out = j[key].get<bool>();
    return true;
}

bool ReadClip(Reader& r, Assets& assets, const nlohmann::json& j, const std::string& where,
              const std::string& defaultAtlas, AnimationClip& clip) {
    if (!j.is_object()) return r.Fail(where, "must be an object");
    if (!r.OnlyKnown(j, where, {"frames", "fps", "loop", "atlas"})) return false;
    std::string atlasName = defaultAtlas;
    if (!ReadString(r, j, where, "atlas", atlasName, false)) return false;
    if (!j.contains("fps")) return r.Fail(where + ".fps", "missing");
    const auto& fps = j["fps"];
    if (!fps.is_number() || !std::isfinite(fps.get<double>()) || fps.get<double>() <= 0 ||
        fps.get<double>() > k_maxFrameRate)
        return r.Fail(where + ".fps", "must be a number above 0 and at most 120");
    clip.FrameRate = fps.get<float>();
    if (!ReadBool(r, j, where, "loop", clip.Loop)) return false;
    if (!j.contains("frames")) return r.Fail(where + ".frames", "missing");
    const auto& frames = j["frames"];
    if (!frames.is_array() || frames.empty())
        return r.Fail(where + ".frames", "must be a non-empty list of sprite names");
    std::string why;
    auto atlas = assets.Load<SpriteAtlas>("Atlas/" + atlasName, why);
    if (!atlas) {
        const std::string field = j.contains("atlas") ? where + ".atlas" : "atlas";
        return r.Fail(
            field, "atlas \"" + atlasName + "\" could not be loaded" + (why.empty() ? "" : " (" + why + ")"));
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::string field = where + ".frames[" + std::to_string(i) + "]";
        if (!frames[i].is_string()) return r.Fail(field, "must be a sprite name");
        const std::string name = frames[i].get<std::string>();
        auto sprite = atlas->Find(name);
        if (!sprite) return r.Fail(field, "no sprite \"" + name + "\" in atlas \"" + atlasName + "\"");
        clip.Frames.push_back(std::move(sprite));
    }
    return true;
}

}  // namespace

// ---- AnimationClip

int AnimationClip::FrameAt(double seconds) const {
    const int count = static_cast<int>(Frames.size());
    if (count == 0) return 0;
    int frame = static_cast<int>(std::floor(std::max(0.0, seconds) * FrameRate + k_frameSlack));
    return Loop ? frame % count : std::min(frame, count - 1);
}

// ---- AnimatorController

const AnimationClip* AnimatorController::FindClip(const std::string& name) const {
    auto it = Clips.find(name);
    return it == Clips.end() ? nullptr : &it->second;
}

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

std::shared_ptr<AnimatorController> AnimatorController::FromJson(Assets& assets, const nlohmann::json& doc,
                                                                 const std::string& defaultAtlas,
                                                                 const std::string& file,
                                                                 std::string& error) {
    Reader r(file, error);
    if (!doc.is_object()) {
        r.Fail("(file)", "must be a JSON object");
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();

    if (!doc.contains("clips") || !doc["clips"].is_object() || doc["clips"].empty()) {
        r.Fail("clips", "must be an object of one or more named clips");
        return nullptr;
    }
    for (auto it = doc["clips"].begin(); it != doc["clips"].end(); ++it) {
        AnimationClip clip;
        clip.Name = it.key();
        if (!ReadClip(r, assets, it.value(), "clips." + it.key(), defaultAtlas, clip)) return nullptr;
        c->Clips.emplace(it.key(), std::move(clip));
    }

    auto knownClip = [&](const nlohmann::json& j, const std::string& where, std::string& out) {
        if (!ReadString(r, j, where, "clip", out, true)) return false;
        if (!c->FindClip(out)) return r.Fail(where + ".clip", "unknown clip \"" + out + "\"");
        return true;
    };

    const auto& states = doc.contains("states") ? doc["states"] : nlohmann::json();
    if (!states.is_array() || states.empty()) {
        r.Fail("states", "must be a list of one or more {\"clip\", \"while\"} entries");
        return nullptr;
    }
    for (size_t i = 0; i < states.size(); ++i) {
        const std::string where = "states[" + std::to_string(i) + "]";
        const auto& s = states[i];
        if (!s.is_object()) {
            r.Fail(where, "must be an object");
            return nullptr;
        }
        LoopingState state;
        if (!r.OnlyKnown(s, where, {"clip", "while"}) || !knownClip(s, where, state.Clip) ||
            !ReadString(r, s, where, "while", state.Flag, false))
            return nullptr;
        const bool last = i + 1 == states.size();
        if (state.Flag.empty() && !last) {
            r.Fail(where, "has no \"while\", so the entries after it could never play");
            return nullptr;
        }
        if (!state.Flag.empty() && last) {
            r.Fail(where + ".while", "the last entry must have none, so that something always plays");
            return nullptr;
        }
        c->Looping.push_back(std::move(state));
    }

    if (doc.contains("triggers")) {
        const auto& triggers = doc["triggers"];
        if (!triggers.is_object()) {
            r.Fail("triggers", "must be an object of named triggers");
            return nullptr;
        }
        for (auto it = triggers.begin(); it != triggers.end(); ++it) {
            const std::string where = "triggers." + it.key();
            const auto& t = it.value();
            if (!t.is_object()) {
                r.Fail(where, "must be an object");
                return nullptr;
            }
            OneShot shot;
            if (!r.OnlyKnown(t, where, {"clip", "final"}) || !knownClip(t, where, shot.Clip) ||
                !ReadBool(r, t, where, "final", shot.Final))
                return nullptr;
            if (c->FindClip(shot.Clip)->Loop) {
                r.Fail(where + ".clip",
                       "clip \"" + shot.Clip + "\" loops, so it would never end; give it \"loop\": false");
                return nullptr;
            }
            c->Triggers.emplace(it.key(), std::move(shot));
        }
    }
    return c;
}

// ---- ModelAnimator

void ModelAnimator::SetBool(const std::string& name, bool value) {
    _flags[name] = value;
    if (_oneShot || _final || !Controller) return;
    const AnimationClip* clip = Controller->LoopingClip(_flags);
    if (clip != _clip || _playing != Controller) Enter(clip, false, false);
}

bool ModelAnimator::GetBool(const std::string& name) const {
    auto it = _flags.find(name);
    return it != _flags.end() && it->second;
}

void ModelAnimator::SetTrigger(const std::string& name) {
    if (_final || !Controller) return;
    auto it = Controller->Triggers.find(name);
    if (it == Controller->Triggers.end()) return;
    if (const AnimationClip* clip = Controller->FindClip(it->second.Clip))
        Enter(clip, true, it->second.Final);
}

void ModelAnimator::Reset() {
    _flags.clear();
    _oneShot = false;
    _final = false;
    EnterLooping();
}

void ModelAnimator::Advance(float seconds) {
    if (_playing != Controller) {
        // A new controller starts over from its looping state.
        _oneShot = false;
        _final = false;
        EnterLooping();
        return;
    }
    if (!_clip) return;
    _time += seconds;
    const bool ended = _time * _clip->FrameRate + k_frameSlack >= static_cast<double>(_clip->Frames.size());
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
    Engine* e = Engine::Current();
    if (!e) return;
    // The frame a clip starts in is its time 0, whether it started in a hook before or after this one.
    if (e->GetTime().FrameCount() == _enteredFrame) return;
    Advance(e->GetTime().DeltaTime());
}

void ModelAnimator::Enter(const AnimationClip* clip, bool oneShot, bool final) {
    _clip = clip;
    _playing = Controller;
    _time = 0;
    _oneShot = oneShot && clip;
    _final = final && clip;
    Engine* e = Engine::Current();
    _enteredFrame = e ? e->GetTime().FrameCount() : -1;
    Show();
}

void ModelAnimator::EnterLooping() {
    Enter(Controller ? Controller->LoopingClip(_flags) : nullptr, false, false);
}

void ModelAnimator::Show() {
    if (!_clip || _clip->Frames.empty()) return;
    if (SpriteRenderer* r = Target.Get()) r->SetSprite(_clip->Frames[static_cast<size_t>(CurrentFrame())]);
}

}  // namespace engine
