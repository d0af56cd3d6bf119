// The boot screen: waits for start-up loading, fills the loading bar over a second, then opens the game.
#pragma once

#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Tasks.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"

namespace skerry {

class SplashManager : public engine::Component {
public:
    // Seconds of game time over which the bar fills.
    static constexpr float k_loadingDuration = 1.0f;

    engine::Ref<engine::Slider> LoadingBar;
    engine::Ref<engine::Label> LoadingText;
    // The running (or finished) loading task; unset until loading starts.
    engine::TaskHandle loadingTask;
    // Whether start-up has finished initialising; polled once per frame until it says so. Unset reads as
    // finished. The boot scene hands it its preloader's IsDone.
    std::function<bool()> IsInitialised;

    // Starts Load unless it has already been started; a later call does nothing. The consent flags are
    // accepted for the callers' sake and not used.
    void LoadScene(bool adConsent, bool trackingConsent);
    // The loading sequence: waits for IsInitialised (polled once a frame), fills the bar over
    // k_loadingDuration game seconds from the next frame on, and in the frame after the one that showed
    // 100% asks for the game scene, which replaces the boot scene at that frame's end.
    engine::Task Load();

    // The bar's text for a share 0..1 of the fill: the whole percent, at least two digits ("07%", "100%").
    static std::string PercentText(float progress);

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    void Show(float progress);
};

}  // namespace skerry
