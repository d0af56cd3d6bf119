// The orthographic camera that looks straight down on the world's x–z plane.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/Ray.h"

namespace engine {

// World +x is to the right of the screen and world +z up it; y is height, towards the camera. The
// camera sits at its object's world position and always looks down −y (its object's rotation is not
// used). The view is the logical screen (see Screen): OrthographicSize world units from its centre to
// its top edge, so one world unit covers Screen::Height() / (2 × OrthographicSize) pixels.
class Camera : public Component {
public:
    float OrthographicSize = 5;
    // What the world is cleared to before sprites are drawn.
    Rgba Background{0, 0, 0, 1};

    // Which camera the engine draws and picks through is the engine's to say: Engine::MainCamera.

    int PixelWidth() const;
    int PixelHeight() const;
    float PixelsPerUnit() const;
    // The ray through a screen point (logical pixels, y down): it starts at the camera's height and
    // points straight down.
    Ray ScreenPointToRay(Vec2 screen) const;
    // Where the ray through a screen point meets the horizontal plane y = height.
    Vec3 ScreenToWorld(Vec2 screen, float height = 0) const;
    // The screen point (logical pixels, y down) a world point appears at; its height does not matter.
    Vec2 WorldToScreen(Vec3 world) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
