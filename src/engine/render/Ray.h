// Rays and planes in world space, for pointer picking through the camera.
#pragma once

#include <cmath>

#include "engine/Math.h"

namespace engine {

struct Ray {
    Vec3 Origin;
    Vec3 Direction;  // unit length
    Vec3 At(float distance) const { return Origin + Direction * distance; }
};

// The plane of points p with Dot(Normal, p) + Distance = 0.
struct Plane {
    Vec3 Normal{0, 1, 0};  // unit length
    float Distance = 0;

    Plane() = default;
    Plane(Vec3 normal, float distance) : Normal(normal), Distance(distance) {}
    // The plane through `point` with unit normal `normal`.
    static Plane Through(Vec3 normal, Vec3 point) { return {normal, -Vec3::Dot(normal, point)}; }

    // Distance along `ray` to the plane in `enter`. False when the ray runs parallel to the plane
    // (enter is 0) or meets it behind its origin or at it (enter <= 0).
    bool Raycast(const Ray& ray, float& enter) const {
        float along = Vec3::Dot(ray.Direction, Normal);
        if (std::fabs(along) < 1e-6f) {
            enter = 0;
            return false;
        }
        enter = -(Vec3::Dot(ray.Origin, Normal) + Distance) / along;
        return enter > 0;
    }
};

}  // namespace engine
