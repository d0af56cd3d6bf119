// Reading troop model files and building their template objects.
#include "game/TroopModel.h"

#include <algorithm>
#include <cmath>

#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/render/SortGroup.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"

namespace skerry {

namespace {

bool Finite(const nlohmann::json& v) {
    return v.is_number() && std::isfinite(v.get<double>());
}

// Reads {"position": [x, y, z], "scale": s | [x, y, z]} plus the extra keys in `also`; "" or a reason.
std::string ReadPlacement(const nlohmann::json& j, const std::string& where,
                          std::initializer_list<const char*> also, TroopModel::Placement& out) {
    if (!j.is_object()) return where + ": must be an object";
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = it.key() == "position" || it.key() == "scale";
        for (const char* k : also) known = known || it.key() == k;
        if (!known) return where + "." + it.key() + ": unknown field";
    }
    if (j.contains("position")) {
        const auto& p = j["position"];
        if (!p.is_array() || p.size() != 3 || !Finite(p[0]) || !Finite(p[1]) || !Finite(p[2]))
            return where + ".position: must be [x, y, z]";
        out.Position = {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
    }
    if (j.contains("scale")) {
        const auto& s = j["scale"];
        if (Finite(s) && s.get<double>() != 0) {
            float v = s.get<float>();
            out.Scale = {v, v, v};
        } else if (s.is_array() && s.size() == 3 && Finite(s[0]) && Finite(s[1]) && Finite(s[2]) &&
                   s[0].get<double>() != 0 && s[1].get<double>() != 0 && s[2].get<double>() != 0) {
            out.Scale = {s[0].get<float>(), s[1].get<float>(), s[2].get<float>()};
        } else {
            return where + ".scale: must be a number or [x, y, z], none of them 0";
        }
    }
    return "";
}

engine::PrefabRef BuildTemplate(const TroopModel& m) {
    auto prefab = std::make_shared<engine::Prefab>();
    prefab->Name = m.Name;
    // Captured by value: the template must not keep the model record alive through itself.
    prefab->Build = [controller = m.Controller, body = m.Body, shadowSprite = m.ShadowSprite,
                     shadow = m.Shadow](engine::SceneObject& root) {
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
        if (const engine::AnimationClip* standing = controller->LoopingClip({}))
            r.SetSprite(standing->Frames.front());
        auto& animator = b.AddComponent<engine::ModelAnimator>();
        animator.Target = &r;
        animator.Controller = controller;
    };
    return prefab;
}

}  // namespace

std::shared_ptr<TroopModel> TroopModel::LoadAsset(engine::Assets& assets, const std::string& path,
                                                  std::string& error) {
    nlohmann::json j = assets.ReadJson(path, error);
    if (j.is_discarded()) return nullptr;
    const std::string file = (assets.Root() / (path + ".json")).string();
    auto fail = [&](const std::string& why) {
        error = file + ": " + why;
        return nullptr;
    };
    if (!j.is_object()) return fail("(file): must be a JSON object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        static const char* const k_known[] = {"atlas", "body", "shadow", "clips", "states", "triggers"};
        if (std::find(std::begin(k_known), std::end(k_known), it.key()) == std::end(k_known))
            return fail(it.key() + ": unknown field");
    }

    auto m = std::make_shared<TroopModel>();
    m->Name = path.substr(path.find_last_of('/') + 1);
    m->AtlasName = "Troops";
    if (j.contains("atlas")) {
        if (!j["atlas"].is_string() || j["atlas"].get<std::string>().empty())
            return fail("atlas: must be a non-empty string");
        m->AtlasName = j["atlas"].get<std::string>();
    }
    if (j.contains("body"))
        if (std::string why = ReadPlacement(j["body"], "body", {}, m->Body); !why.empty()) return fail(why);

    if (j.contains("shadow")) {
        const auto& s = j["shadow"];
        if (std::string why = ReadPlacement(s, "shadow", {"atlas", "sprite"}, m->Shadow); !why.empty())
            return fail(why);
        for (const char* key : {"atlas", "sprite"})
            if (!s.contains(key) || !s[key].is_string() || s[key].get<std::string>().empty())
                return fail(std::string("shadow.") + key + ": must be a non-empty string");
        const std::string atlasName = s["atlas"].get<std::string>(),
                          spriteName = s["sprite"].get<std::string>();
        std::string why;
        auto atlas = assets.Load<engine::SpriteAtlas>("Atlas/" + atlasName, why);
        if (!atlas) return fail("shadow.atlas: atlas \"" + atlasName + "\" could not be loaded");
        m->ShadowSprite = atlas->Find(spriteName);
        if (!m->ShadowSprite)
            return fail("shadow.sprite: no sprite \"" + spriteName + "\" in atlas \"" + atlasName + "\"");
    }

    auto controller = engine::AnimatorController::FromJson(assets, j, m->AtlasName, file, error);
    if (!controller) return nullptr;
    m->Controller = controller;
    m->Template = BuildTemplate(*m);
    return m;
}

}  // namespace skerry
