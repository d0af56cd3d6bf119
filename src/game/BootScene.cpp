// The boot scene's objects and the report's "boot" fields.
#include "game/BootScene.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Preloader.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Fonts.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiRect.h"
#include "game/GameScenes.h"
#include "managers/SplashManager.h"
#include "util/Atlas.h"
#include "util/CustomColor.h"

namespace skerry {

namespace {

using engine::SceneObject;

// Every sprite atlas in the assets' "Atlas" folder, by name, so a new atlas is preloaded without a list
// to keep up to date.
std::vector<std::string> AtlasPaths(engine::Assets& assets) {
    std::vector<std::string> out;
    std::string error;
    std::filesystem::path folder = assets.ResolveFolder("Atlas", error);
    if (folder.empty()) return out;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".json") out.push_back("Atlas/" + it->path().stem().string());
    // The folder's order depends on the file system; the requests' order must not.
    std::sort(out.begin(), out.end());
    return out;
}

engine::UiRect& Stretch(SceneObject& o, engine::Vec2 inset = {0, 0}) {
    auto& r = o.AddComponent<engine::UiRect>();
    r.AnchorMin = {0, 0};
    r.AnchorMax = {1, 1};
    r.SizeDelta = {-2 * inset.x, -2 * inset.y};
    return r;
}

engine::Image& BootImage(SceneObject& o, const char* sprite) {
    auto& image = o.AddComponent<engine::Image>();
    image.SetSprite(Atlas::GetSprite("Boot", sprite));
    image.RaycastTarget = false;
    return image;
}

// Pixel sizes of the boot art (generators/artgen/Boot.cpp): the bar's frame and the window it fills.
constexpr engine::Vec2 k_BarSize{440, 64};
constexpr float k_BarInset = 12;

void BuildBootScene(engine::Engine& e) {
    SceneObject& camObj = e.CreateObject("Main Camera");
    camObj.SetPosition({0, 10, 0});
    auto& cam = camObj.AddComponent<engine::Camera>();
    cam.Background = CustomColor::BackgroundColor;
    e.SetMainCamera(&cam);

    // Everything the game scene would otherwise read from disk in its first frames.
    SceneObject& preloadObj = e.CreateObject("Preloader");
    auto& preload = preloadObj.AddComponent<engine::Preloader>();
    for (const std::string& atlas : AtlasPaths(e.GetAssets())) preload.Add<engine::SpriteAtlas>(atlas);
    preload.Add<engine::SoundFolder>("Sounds");
    preload.Add<engine::Fonts>(engine::Fonts::k_AssetPath);

    SceneObject& canvasObj = e.CreateObject("Canvas");
    canvasObj.AddComponent<engine::Canvas>();
    SceneObject& backdrop = canvasObj.CreateChild("Backdrop");
    Stretch(backdrop);
    BootImage(backdrop, "backdrop");
    SceneObject& logo = canvasObj.CreateChild("Logo");
    engine::AddFixedRect(logo, {0.5f, 0.34f}, {500, 400}, {0, 0});
    BootImage(logo, "logo");

    SceneObject& barObj = canvasObj.CreateChild("LoadingBar");
    engine::AddFixedRect(barObj, {0.5f, 0.75f}, k_BarSize, {0, 0});
    SceneObject& back = barObj.CreateChild("Back");
    Stretch(back);
    BootImage(back, "loading_bar_back");
    SceneObject& fillArea = barObj.CreateChild("FillArea");
    Stretch(fillArea, {k_BarInset, k_BarInset});
    SceneObject& fill = fillArea.CreateChild("Fill");
    auto& fillRect = fill.AddComponent<engine::UiRect>();
    fillRect.AnchorMin = {0, 0};
    fillRect.AnchorMax = {0, 1};
    fillRect.SizeDelta = {0, 0};
    // The slider keeps the anchored position as the value changes: 0 keeps the fill on the anchors.
    fillRect.SetAnchoredPosition({0, 0});
    BootImage(fill, "loading_bar_fill");
    // The frame lies over the fill and hides its square ends at the window's rounded corners.
    SceneObject& frame = barObj.CreateChild("Frame");
    Stretch(frame);
    BootImage(frame, "loading_bar_frame");
    auto& slider = barObj.AddComponent<engine::Slider>();
    slider.FillRect = &fillRect;

    SceneObject& textObj = canvasObj.CreateChild("LoadingText");
    engine::AddFixedRect(textObj, {0.5f, 0.75f}, {200, 48}, {0, 62});
    auto& text = textObj.AddComponent<engine::Label>();
    text.FontSize = 34;
    text.Color = {0.165f, 0.122f, 0.239f, 1};  // the art's ink
    text.Text = SplashManager::PercentText(0);

    // Wired while inactive, so its creation hook sees every field.
    SceneObject& splashObj = e.CreateObject("SplashManager");
    splashObj.SetActive(false);
    auto& splash = splashObj.AddComponent<SplashManager>();
    splash.LoadingBar = &slider;
    splash.LoadingText = &text;
    splash.IsInitialised = [ref = engine::Ref<engine::Preloader>(&preload)] { return ref && ref->IsDone(); };
    splashObj.SetActive(true);
}

// The boot screen's bar and text while it shows; nothing once the game scene has replaced it.
void FillBootState(engine::Engine& e, nlohmann::json& state) {
    SceneObject* o = e.ActiveScene().FindRoot("SplashManager");
    SplashManager* splash = o ? o->GetComponent<SplashManager>() : nullptr;
    if (!splash) return;
    engine::Slider* bar = splash->LoadingBar.Get();
    engine::Label* text = splash->LoadingText.Get();
    state["boot"] = {{"progress", bar ? bar->Value() : 0.0f},
                     {"text", text ? text->Text : ""},
                     {"initialised", !splash->IsInitialised || splash->IsInitialised()}};
}

}  // namespace

void RegisterBootScene(engine::Engine& engine) {
    engine.RegisterScene(k_BootScene, BuildBootScene);
    engine.GetReport().SetStateProvider("boot",
                                        [&engine](nlohmann::json& state) { FillBootState(engine, state); });
}

}  // namespace skerry
