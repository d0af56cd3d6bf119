// A pointing hand on the screen interface that trails a pointer and squeezes at each press.
#pragma once

#include <functional>
#include <optional>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiRect.h"

namespace skerry {

// One frame of a pointer, as the hand sees it.
struct PointerSample {
    // The primary button went down in this frame.
    bool PressedThisFrame = false;
    // Logical screen pixels, y down.
    engine::Vec2 Position;
};

// Where the pointer the hand follows is this frame; nullopt when there is none. Called once per frame,
// from the hand's frame hook.
using PointerSource = std::function<std::optional<PointerSample>()>;

// The player's own pointer: `engine`'s input; nullopt when the run has no input.
std::optional<PointerSample> RealPointer(const engine::Engine& engine);

// Moves its own object, in the local plane of its parent's interface rectangle, towards the pointer:
// each frame by the fraction (rate × frame time, at most 1) of the way, with a rate of
// min(distance / 20, 10) + 5, slowed to 0.45 of that for 21 frames from a press. Meanwhile `hand`
// shrinks towards 0.9 of its size for 19 frames and grows back. Runs wherever it is placed, while its
// object is active; hiding the hand is deactivating that object.
class HandFollow : public engine::Component {
public:
    static constexpr float k_Slowdown = 0.45f;
    static constexpr float k_Squeezed = 0.9f;
    static constexpr float k_ScaleBlend = 0.65f;

    // The picture whose scale is squeezed (usually a child, its pivot on the fingertip).
    engine::Ref<engine::SceneObject> hand;
    // Re-read at every scene change; the canvas the hand sits in is shown through it.
    engine::Ref<engine::Camera> mainCam;
    // The parent's interface rectangle; the hand moves in its local plane.
    engine::Ref<engine::UiRect> parentRectTransform;
    // The pointer in that plane, recomputed every frame.
    engine::Vec2 objectivePosition;
    // Frames a press is felt.
    float clickCounterBase = 20;
    // Frames of the current press still to run; negative when none is felt.
    float clickCounter = 0;

    // What the hand follows. Empty: the player's pointer (RealPointer). Set before the first frame or
    // at any time; it is read once per frame.
    PointerSource Pointer;

    // Takes the scene's current main camera and shows the nearest canvas above the hand through it.
    void AssignCamera();

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;

private:
    bool _listening = false;
};

}  // namespace skerry
