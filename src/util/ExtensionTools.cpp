// Extension tools.
#include "util/ExtensionTools.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/ui/Label.h"

namespace skerry {

engine::Rgba ColorGradient::Evaluate(float t) const {
    // Starting from the last key makes a t past every key's time keep the last colour. The first
    // match wins, so keys must be in rising order of time: with keys at 0.5 and 1, t = 0.5 takes
    // the first and 0.6 the second.
    engine::Rgba c = ColorKeys.empty() ? engine::Rgba::White() : ColorKeys.back().Color;
    for (const auto& k : ColorKeys)
        if (t <= k.Time) {
            c = k.Color;
            break;
        }
    float a = AlphaKeys.empty() ? 1.0f : AlphaKeys.back().Alpha;
    for (const auto& k : AlphaKeys)
        if (t <= k.Time) {
            a = k.Alpha;
            break;
        }
    // Alpha has its own keys and replaces whatever alpha the colour key carried; with no alpha
    // keys the result is opaque.
    c.a = a;
    return c;
}

engine::Tween& ExtensionTools::AnimateNumberLabel(int to, engine::Label& label, float time) {
    const std::string& text = label.Text;
    int from = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), from);
    // The whole text must be a number that fits an int. "12/30" parses as 12 but stops at the
    // slash, so the count starts at its end value, as it does for an empty label.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) from = to;
    return AnimateNumberLabel(from, to, label, time);
}

engine::Tween& ExtensionTools::AnimateNumberLabel(int from, int to, engine::Label& label, float time) {
    engine::Label* l = &label;
    // The getter and setter share this count, so the tween reads its progress from here and never
    // parses the label again.
    auto value = std::make_shared<int>(from);
    return l->Object().GetEngine()->Tweens().To(
        l, [value] { return *value; },
        [value, l](int v) {
            *value = v;
            l->Text = std::to_string(v);
        },
        to, time);
}

float ExtensionTools::NextFloat() {
    // The top 24 bits fit a float exactly, so the largest result is 16777215 / 16777216.
    // Converting all 32 bits could round up to 1.
    return static_cast<float>(s_rng->NextU32() >> 8) / 16777216.0f;
}

std::optional<ColorGradient> ExtensionTools::CreateFlatGradient(const std::vector<engine::Rgba>& colors) {
    if (colors.empty()) return std::nullopt;
    ColorGradient g;
    float n = static_cast<float>(colors.size());
    for (size_t i = 0; i < colors.size(); ++i) {
        // Four colours get times 0.25, 0.5, 0.75 and 1, in the rising order Evaluate needs;
        // Evaluate(0.3) gives the second.
        float t = static_cast<float>(i + 1) / n;
        g.ColorKeys.push_back({t, colors[i]});
        g.AlphaKeys.push_back({t, colors[i].a});
    }
    return g;
}

namespace {
struct Hsv {
    float h, s, v;  // h in [0, 1)
};
// The largest channel picks the part of the colour circle and the other two give the place within
// it. A grey has no spread between channels and takes hue 0.
Hsv ToHsv(engine::Rgba c) {
    float mx = std::max({c.r, c.g, c.b});
    float mn = std::min({c.r, c.g, c.b});
    float d = mx - mn;
    float h = 0;
    if (d > 0) {
        if (mx == c.r)
            h = std::fmod((c.g - c.b) / d, 6.0f);
        else if (mx == c.g)
            h = (c.b - c.r) / d + 2;
        else
            h = (c.r - c.g) / d + 4;
        h /= 6;
        // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5 / 6, about -0.083, which
        // wraps to 0.917.
        if (h < 0) h += 1;
    }
    // Black has no largest channel to divide by, so its saturation is set to 0.
    return {h, mx > 0 ? d / mx : 0, mx};
}
engine::Rgba FromHsv(Hsv x) {
    float h6 = x.h * 6;
    // i is the sixth of the circle and f the place within it; p is the lowest channel, q a falling
    // one and t a rising one. Hue 0.25 at full saturation and value gives i = 1, f = 0.5 and the
    // colour (0.5, 1, 0). The remainder takes a hue of exactly 1 back to 0.
    int i = static_cast<int>(std::floor(h6)) % 6;
    float f = h6 - std::floor(h6);
    float p = x.v * (1 - x.s), q = x.v * (1 - f * x.s), t = x.v * (1 - (1 - f) * x.s);
    switch (i) {
        case 0:
            return {x.v, t, p, 1};
        case 1:
            return {q, x.v, p, 1};
        case 2:
            return {p, x.v, t, 1};
        case 3:
            return {p, q, x.v, 1};
        case 4:
            return {t, p, x.v, 1};
        default:
            return {x.v, p, q, 1};
    }
}
}  // namespace

engine::Rgba ExtensionTools::MiddleColor(engine::Rgba colorA, engine::Rgba colorB) {
    Hsv a = ToHsv(colorA), b = ToHsv(colorB);
    float diff = (b.h - a.h) * 360.0f;
    while (diff > 180) diff -= 360;
    while (diff <= -180) diff += 360;
    // From 350° to 30° the difference of -320 has become 40, so the middle is 370°, which the next
    // line wraps to 10°. For exactly opposite hues the difference is always +180, so swapping the
    // colours gives the other middle.
    float h = a.h + diff / 2 / 360.0f;
    h -= std::floor(h);
    return FromHsv({h, (a.s + b.s) / 2, (a.v + b.v) / 2});
}

float ExtensionTools::DistancePointToSegment(engine::Vec3 point, engine::Vec3 a, engine::Vec3 b) {
    engine::Vec3 ab = b - a;
    float len2 = ab.SqrMagnitude();
    // A segment of no length is a point; dividing by len2 below would fail.
    if (len2 == 0) return (point - a).Magnitude();
    // The clamp keeps the nearest point on the segment. From (0, 0, 0) to (4, 0, 0), the point (7,
    // 4, 0) gives t = 1.75, held at 1, and so a distance of 5.
    float t = std::clamp(engine::Vec3::Dot(point - a, ab) / len2, 0.0f, 1.0f);
    return (point - (a + ab * t)).Magnitude();
}

engine::Vec3 ExtensionTools::ClampMagnitude(engine::Vec3 vector, float maxMagnitude) {
    // Comparing squares spares the square root for vectors already short enough.
    if (vector.SqrMagnitude() <= maxMagnitude * maxMagnitude) return vector;
    float len = vector.Magnitude();
    if (len <= 0.00001f) return {};
    return vector * (maxMagnitude / len);
}

engine::Vec3 ExtensionTools::DirectionTo(engine::Vec3 from, engine::Vec3 to) {
    engine::Vec3 d = to - from;
    float len = d.Magnitude();
    // Points that all but coincide give the zero vector, so callers can't count on a unit length.
    return len <= 0.00001f ? engine::Vec3{} : d / len;
}

// The raw captures below are safe: each tween is bound to `obj` and the target is checked by Ref.

engine::Tween& ExtensionTools::MoveInTargetLocalSpace(engine::SceneObject& obj, engine::SceneObject& target,
                                                      engine::Vec3 targetLocalEndPosition, float duration) {
    engine::SceneObject* o = &obj;
    engine::Ref<engine::SceneObject> t(&target);
    // What is tweened is the offset between the two world positions, added to the target's current
    // position at each step. The target's rotation and scale play no part. Once the target is
    // gone, the object stays where it is.
    return o->GetEngine()->Tweens().To(
        o, [o, t] { return t ? o->Position() - t->Position() : engine::Vec3{}; },
        [o, t](engine::Vec3 v) {
            if (t) o->SetPosition(t->Position() + v);
        },
        targetLocalEndPosition, duration);
}

engine::Tween& ExtensionTools::MoveInTargetLocalSpaceX(engine::SceneObject& obj, engine::SceneObject& target,
                                                       float targetLocalEndPositionX, float duration) {
    engine::SceneObject* o = &obj;
    engine::Ref<engine::SceneObject> t(&target);
    return o->GetEngine()->Tweens().To(
        o, [o, t] { return t ? o->Position().x - t->Position().x : 0.0f; },
        [o, t](float x) {
            if (!t) return;
            // Y and z are read afresh at each step, so other movement on those axes is kept.
            engine::Vec3 p = o->Position();
            p.x = t->Position().x + x;
            o->SetPosition(p);
        },
        targetLocalEndPositionX, duration);
}

engine::Tween& ExtensionTools::RotateQuaternionLocalSpace(engine::SceneObject& obj,
                                                          engine::SceneObject& target, engine::Quat endValue,
                                                          float duration) {
    engine::SceneObject* o = &obj;
    engine::Ref<engine::SceneObject> t(&target);
    auto start = std::make_shared<engine::Quat>();
    return o->GetEngine()->Tweens().Curve(
        o, [o, t, start] { *start = t ? t->Rotation().Inverse() * o->Rotation() : o->Rotation(); },
        [o, t, start, endValue](float k) {
            if (!t) return;
            // Plain component-wise interpolation, renormalised.
            engine::Quat q{start->x + (endValue.x - start->x) * k, start->y + (endValue.y - start->y) * k,
                           start->z + (endValue.z - start->z) * k, start->w + (endValue.w - start->w) * k};
            // Blending shortens the quaternion: halfway between rotations 90° apart its length is
            // about 0.92.
            float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
            if (n > 0) q = {q.x / n, q.y / n, q.z / n, q.w / n};
            o->SetRotation(t->Rotation() * q);
        },
        duration);
}

}  // namespace skerry
