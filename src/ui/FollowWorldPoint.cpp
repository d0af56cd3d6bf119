// Interface elements that follow world objects.
#include "ui/FollowWorldPoint.h"

#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiRect.h"

namespace skerry {

// Projects the target through the current main camera; with no camera, target or rectangle, the
// element stays where it was.
void FollowWorldPoint::Follow() {
    engine::Camera* camera = GetEngine().MainCamera();
    engine::SceneObject* target = Target.Get();
    engine::UiRect* rect = Object().GetComponent<engine::UiRect>();
    if (!camera || !target || !rect) return;
    // Both anchors sit on the parent's corner, so screen coordinates can serve as the offset.
    rect->SetAnchors({0, 0}, {0, 0});
    rect->SetAnchoredPosition(camera->WorldToScreen(target->Position()) + ScreenOffset);
}

}  // namespace skerry
