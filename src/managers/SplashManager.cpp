// The boot screen's loading sequence.
#include "managers/SplashManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Engine.h"
#include "game/GameScenes.h"

namespace skerry {

void SplashManager::OnCreate() {
    GetEngine().GetTime().SetTargetFrameRate(30);
}

void SplashManager::OnFirstFrame() {
    Show(0);
    GetEngine().Tweens().SetCapacity(500, 500);
    LoadScene(false, false);
}

void SplashManager::LoadScene(bool /*adConsent*/, bool /*trackingConsent*/) {
    if (loadingTask.IsSet()) return;
    loadingTask = GetEngine().StartTask(Object(), Load());
}

engine::Task SplashManager::Load() {
    while (IsInitialised && !IsInitialised()) co_await engine::NextFrame{};
    // The frame in which start-up is seen to be done was spent waiting: the fill counts from the next
    // one, so the player always sees the empty bar first.
    float elapsed = 0;
    Show(0);
    while (elapsed < k_loadingDuration) {
        co_await engine::NextFrame{};
        elapsed += GetEngine().GetTime().DeltaTime();
        Show(std::clamp(elapsed / k_loadingDuration, 0.0f, 1.0f));
    }
    // The full bar stays up for the one frame that showed it; the game scene replaces this one at the end
    // of the next.
    co_await engine::NextFrame{};
    GetEngine().LoadScene(k_FirstScene);
}

std::string SplashManager::PercentText(float progress) {
    if (!(progress >= 0)) progress = 0;  // also NaN
    int percent = static_cast<int>(std::floor(std::min(progress, 1.0f) * 100.0f));
    char text[8];
    std::snprintf(text, sizeof text, "%02d%%", percent);
    return text;
}

void SplashManager::Show(float progress) {
    if (engine::Slider* bar = LoadingBar.Get()) bar->SetValue(progress);
    if (engine::Label* label = LoadingText.Get()) label->Text = PercentText(progress);
}

}  // namespace skerry
