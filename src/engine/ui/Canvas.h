// The root of an interface: everything under it is laid out on, and drawn over, the whole screen.
#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {

class Camera;

// A canvas covers the whole logical screen whatever its object's transform. Canvases draw after the
// world, in increasing SortOrder (ties: scene order), each in the depth-first order of its objects,
// so later siblings draw on top. A canvas inside another one starts a fresh full-screen frame but
// draws as part of the outer one.
class Canvas : public Component {
public:
    static constexpr ComponentKind k_Kind = ComponentKind::Canvas;
    using KindClass = Canvas;
    Canvas() { AddKind(k_Kind); }

    enum class Mode { ScreenOverlay, ScreenCamera };
    Mode RenderMode = Mode::ScreenOverlay;
    // With ScreenCamera: the camera the canvas is shown through and its distance in front of it. The
    // cameras are orthographic and the canvas fills the view, so the picture is the same either way;
    // they are kept for code that maps points through them.
    Ref<Camera> RenderCamera;
    float PlaneDistance = 100;
    int SortOrder = 0;

protected:
    // Lists the canvas for the interface's walks (see InterfacePass), which would otherwise search
    // the whole scene for canvases every frame.
    void OnEnable() override;
};

}  // namespace engine
