// Reading troop model files and building their template objects.
#include "game/TroopModel.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/Assets.h"
#include "engine/DataReader.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/render/SortGroup.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"

namespace skerry {

namespace {

// Reads {"position": [x, y, z], "scale": s | [x, y, z]} plus the extra keys in `also`.
bool ReadPlacement(const engine::DataField& j, std::initializer_list<const char*> also,
                   TroopModel::Placement& out) {
    if (!j.IsObject()) return j.Fail("must be an object");
    for (const engine::DataField& f : j.Members())
        if (f.Key() != "position" && f.Key() != "scale" &&
            std::none_of(also.begin(), also.end(), [&](const char* k) { return f.Key() == k; }))
            return f.Fail("unknown field");
    // A missing position or scale leaves that part of `out` as the caller had it, so a fresh model
    // keeps its Placement defaults.
    float p[3];
    constexpr float k_Offset = TroopModel::k_MaxOffset;
    if (j["position"].Exists()) {
        if (!j["position"].ReadList(std::span<float>(p), -k_Offset, k_Offset, "must be [x, y, z]",
                                    "must be [x, y, z], each from -100 to 100"))
            return false;
        out.Position = {p[0], p[1], p[2]};
    }
    const engine::DataField scale = j["scale"];
    if (!scale.Exists()) return true;
    const std::string why = "must be a number or [x, y, z], each 0.001 to 100 in size (either sign)";
    float s[3];
    if (scale.Json().is_number()) {
        if (!scale.Read(s[0], why)) return false;
        // One number sets all three axes: 0.5 becomes {0.5, 0.5, 0.5}.
        s[1] = s[2] = s[0];
    } else if (!scale.ReadList(std::span<float>(s), why)) {
        return false;
    }
    // Size is judged without its sign: -1 passes and mirrors, while 0 and 0.0005 fail. Asking
    // whether the value is not inside the range, rather than whether it is outside, also turns
    // away NaN, which fails every comparison.
    for (float v : s)
        if (!(std::fabs(v) >= TroopModel::k_MinScale && std::fabs(v) <= TroopModel::k_MaxScale))
            return scale.Fail(why);
    // Stored only once all three axes have passed. Position may already be written when the scale
    // fails, so a caller must drop the model on false, as FromJson does.
    out.Scale = {s[0], s[1], s[2]};
    return true;
}

// Copies the fields it needs out of `m` at the time of the call, so changes made to the model
// later do not reach the template. Both makers therefore call it last, after every other field is
// set.
engine::PrefabRef BuildTemplate(const TroopModel& m) {
    auto prefab = std::make_shared<engine::Prefab>();
    prefab->Name = m.Name;
    // Captured by value: the template must not keep the model record alive through itself.
    prefab->Build = [controller = m.Controller, still = m.StillSprite, body = m.Body,
                     shadowSprite = m.ShadowSprite, shadow = m.Shadow](engine::SceneObject& root) {
        root.AddComponent<engine::SortGroup>();
        if (shadowSprite) {
            engine::SceneObject& s = root.CreateChild(TroopModel::k_ShadowName);
            s.SetLocalPosition(shadow.Position);
            s.SetLocalScale(shadow.Scale);
            auto& r = s.AddComponent<engine::SpriteRenderer>();
            r.SetSprite(shadowSprite);
            r.SortOrder = TroopModel::k_ShadowOrder;
        }
        engine::SceneObject& b = root.CreateChild(TroopModel::k_BodyName);
        b.SetLocalPosition(body.Position);
        b.SetLocalScale(body.Scale);
        auto& r = b.AddComponent<engine::SpriteRenderer>();
        // No controller means a fallback model: the body keeps its still sprite, and the early
        // return leaves out the animator.
        if (!controller) {
            r.SetSprite(still);
            return;
        }
        // Gives the renderer a picture before the animator has run. With no such clip it starts
        // without a sprite; front() relies on the clip having at least one frame.
        if (const engine::AnimationClip* standing = controller->LoopingClip({}))
            r.SetSprite(standing->Frames.front());
        auto& animator = b.AddComponent<engine::ModelAnimator>();
        // The renderer sits on the same Body object as the animator, so each clone's animator
        // drives that clone's own sprite.
        animator.Target = &r;
        animator.Controller = controller;
    };
    return prefab;
}

}  // namespace

// Controller and ShadowSprite stay null, which BuildTemplate takes as a still body with no shadow;
// both placements keep their defaults.
std::shared_ptr<TroopModel> TroopModel::Fallback(const std::string& name,
                                                 std::shared_ptr<const engine::Sprite> sprite) {
    auto m = std::make_shared<TroopModel>();
    m->Name = name;
    m->StillSprite = std::move(sprite);
    m->Template = BuildTemplate(*m);
    return m;
}

std::shared_ptr<TroopModel> TroopModel::LoadAsset(engine::Assets& assets, const std::string& path,
                                                  std::string& error) {
    nlohmann::json j = assets.ReadJson(path, error);
    if (j.is_discarded()) return nullptr;
    // The model is named after the last part of the path: "Models/Knight" gives "Knight". With no
    // slash, find_last_of returns npos, and npos + 1 wraps to 0, so the whole path is the name.
    return FromJson(assets, j, (assets.Root() / (path + ".json")).string(),
                    path.substr(path.find_last_of('/') + 1), error);
}

std::shared_ptr<TroopModel> TroopModel::FromJson(engine::Assets& assets, const nlohmann::json& j,
                                                 const std::string& file, const std::string& name,
                                                 std::string& error) {
    engine::DataReader reader(file, error);
    engine::DataField doc = reader.Root(j);
    if (!doc.IsObject()) return doc.Fail("must be a JSON object");
    // Clips, states and triggers are let through here but read further down by the controller,
    // from the same document. A new top-level field must be added to this list or files using it
    // are refused.
    if (!doc.OnlyFields({"atlas", "body", "shadow", "clips", "states", "triggers"})) return nullptr;

    auto m = std::make_shared<TroopModel>();
    m->Name = name;
    m->AtlasName = "Troops";
    if (doc["atlas"].Exists() && !doc["atlas"].ReadName(m->AtlasName)) return nullptr;
    if (doc["body"].Exists() && !ReadPlacement(doc["body"], {}, m->Body)) return nullptr;

    if (const engine::DataField s = doc["shadow"]; s.Exists()) {
        std::string atlasName, spriteName;
        // The placement reader has to be told of "atlas" and "sprite", or it would refuse them as
        // unknown. Both names are required once a shadow is given, and the chain stops at the
        // first fault, so that is the one reported.
        if (!ReadPlacement(s, {"atlas", "sprite"}, m->Shadow) ||
            !s["atlas"].ReadName(atlasName, "must be a non-empty string") ||
            !s["sprite"].ReadName(spriteName, "must be a non-empty string"))
            return nullptr;
        std::string why;
        // The loader's own message goes into `why` and is dropped; the error names the shadow's
        // atlas field instead.
        auto atlas = assets.Load<engine::SpriteAtlas>("Atlas/" + atlasName, why);
        if (!atlas) return s["atlas"].Fail("atlas \"" + atlasName + "\" could not be loaded");
        m->ShadowSprite = atlas->Find(spriteName);
        if (!m->ShadowSprite)
            return s["sprite"].Fail("no sprite \"" + spriteName + "\" in atlas \"" + atlasName + "\"");
    }

    // Needs AtlasName settled first, since it is handed over as the atlas for clips that name
    // none.
    auto controller = engine::AnimatorController::FromJson(assets, j, m->AtlasName, file, error);
    if (!controller) return nullptr;
    m->Controller = controller;
    m->Template = BuildTemplate(*m);
    return m;
}

}  // namespace skerry
