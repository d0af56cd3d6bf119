// Small value types shared by the engine and the game: vectors, tile coordinates, quaternions, colours.
#pragma once

#include <cmath>

namespace engine {

// Supplies the arithmetic for positions, tile coordinates, rotations and colours as plain values.
// Angles enter and leave in degrees and become radians just around the trigonometric calls.
// AngleAxis builds a quaternion from an axis, Euler multiplies three of those, Rotate applies the
// result to a vector, and EulerAngles goes back to degrees. Nothing here renormalises a
// quaternion, so Rotate, Inverse and EulerAngles rely on being given unit length.
inline constexpr float k_Pi = 3.14159265358979f;
inline constexpr float k_DegToRad = k_Pi / 180.0f;
inline constexpr float k_RadToDeg = 180.0f / k_Pi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    // Exact comparison with no tolerance: positions reached by different sums can differ in the
    // last bit and compare unequal.
    constexpr bool operator==(const Vec3&) const = default;

    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Operand order sets the sign: (1,0,0) with (0,1,0) gives (0,0,1), and swapping them gives
    // (0,0,-1).
    static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).Magnitude(); }
    // `t` is not clamped: from 0 to 10, t = 1.5 gives 15.
    static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
};

// Tile coordinates: X is the column, Y the row.
struct Vec2i {
    int X = 0, Y = 0;
    constexpr Vec2i() = default;
    constexpr Vec2i(int x, int y) : X(x), Y(y) {}
    constexpr Vec2i operator+(Vec2i o) const { return {X + o.X, Y + o.Y}; }
    constexpr Vec2i operator-(Vec2i o) const { return {X - o.X, Y - o.Y}; }
    constexpr bool operator==(const Vec2i&) const = default;
};

// Unit quaternion for rotations; identity by default.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Quat&) const = default;

    static constexpr Quat Identity() { return {}; }
    // Rotation from Euler angles in degrees, applied z, then x, then y.
    static Quat Euler(Vec3 degrees);
    static Quat AngleAxis(float degrees, Vec3 axis);
    // Euler angles in degrees (each in [0, 360)) that Euler() maps back to this rotation.
    Vec3 EulerAngles() const;
    // Order matters: the right operand's rotation acts first, then the left one's.
    Quat operator*(Quat o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    // Equals q * v * inverse(q) for a unit quaternion, with two cross products in place of two
    // full products. A 90 degree turn about y takes (0,0,1) to (1,0,0): t is (1.414,0,0), t * w
    // adds (1,0,0), and the last term cancels z.
    Vec3 Rotate(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = Vec3::Cross(u, v) * 2.0f;
        return v + t * w + Vec3::Cross(u, t);
    }
    // The conjugate, which is the inverse only at unit length, since nothing divides by the
    // squared length.
    Quat Inverse() const { return {-x, -y, -z, w}; }
};

// The axis may have any length: 90 degrees about (0,2,0) gives (0, 0.707, 0, 0.707). A zero axis
// has no direction to divide out, so it gives the identity.
inline Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    float half = degrees * k_DegToRad * 0.5f;
    float len = axis.Magnitude();
    if (len <= 0) return Identity();
    Vec3 a = axis / len;
    float s = std::sin(half);
    return {a.x * s, a.y * s, a.z * s, std::cos(half)};
}

// The rightmost factor acts first, hence y, x, z for the z, x, y order. The formulas in
// EulerAngles hold for this order only, so the two must change together.
inline Quat Quat::Euler(Vec3 d) {
    return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1});
}

inline Vec3 Quat::EulerAngles() const {
    float sinx = 2.0f * (w * x - y * z);
    float ex;
    float ey;
    float ez;
    // With x near +-90 degrees (beyond about 89.2), y and z turn about the same line and only
    // their combination can be recovered. z becomes 0 and y takes the whole turn: (90, 30, 10)
    // comes back as (90, 20, 0). The branch also keeps asin away from a value rounded past 1.
    if (std::fabs(sinx) >= 0.9999f) {
        ex = std::copysign(90.0f, sinx);
        ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * k_RadToDeg;
        ez = 0;
    } else {
        ex = std::asin(sinx) * k_RadToDeg;
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * k_RadToDeg;
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * k_RadToDeg;
    }
    // fmod keeps the sign of its input, so negative angles need a full turn added: -30 becomes
    // 330.
    auto wrap = [](float a) {
        a = std::fmod(a, 360.0f);
        return a < 0 ? a + 360.0f : a;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

// A colour as four floats in 0..1.
struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Rgba() = default;
    constexpr Rgba(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Rgba&) const = default;
    // Tints channel by channel, alpha included; the default opaque white leaves the other colour
    // unchanged.
    constexpr Rgba operator*(Rgba o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    static constexpr Rgba Lerp(Rgba p, Rgba q, float t) {
        return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
    }
    static constexpr Rgba White() { return {1, 1, 1, 1}; }
};

}  // namespace engine
