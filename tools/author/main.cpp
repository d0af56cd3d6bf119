// Authoring commands for designers: "update-visuals" shows a map template as its tiles' authoring view.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "game/Map.h"
#include "game/MapTemplate.h"
#include "util/CustomColor.h"

namespace fs = std::filesystem;

namespace {

// Renders one map template to a PNG without starting the game and prints its grid. main checks the
// arguments, starts an engine with an empty scene, loads the template, adds a camera and an
// instance of the map, switches every tile to its authoring view and draws one picture offscreen.
// Exit codes are 2 for wrong usage, 1 for a failed load, target or save, and 0 on success.
int Usage() {
    std::fputs(
        "Usage: skerry_author update-visuals MAP OUT.png [--assets DIR]\n"
        "  Draws the map template MAP (for example Map/Map_Start) with \"Update Visuals\" applied to\n"
        "  every tile, writes the picture to OUT.png and prints the template's grid.\n",
        stderr);
    return 2;
}

fs::path DefaultAssets() {
    std::error_code ec;
    // Linux exposes the running program's path through this link. With an error code passed in,
    // failure throws nothing and yields an empty path, so the result becomes "assets" relative to
    // the working directory.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return exe.parent_path() / "assets";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || std::strcmp(argv[1], "update-visuals") != 0) return Usage();
    std::string mapPath = argv[2];
    fs::path out = argv[3];
    fs::path assets = DefaultAssets();
    for (int i = 4; i < argc; ++i) {
        // An "--assets" without a directory after it fails this test and ends in the usage text.
        // If the option is repeated, the last one wins.
        if (std::strcmp(argv[i], "--assets") == 0 && i + 1 < argc)
            assets = argv[++i];
        else
            return Usage();
    }

    // Nothing here makes a sound.
    setenv("ALSOFT_DRIVERS", "null", 0);
    engine::Engine::Options options;
    options.AssetsRoot = assets;
    options.SettingsDirectory = fs::temp_directory_path() / "skerry-author";
    engine::Engine e(options);
    // The scene builder adds nothing, since main creates the camera and the map itself after
    // loading.
    e.RegisterScene("Author", [](engine::Engine&) {});
    e.LoadScene("Author");

    std::string error;
    auto map = e.GetAssets().Load<skerry::MapTemplate>(mapPath, error);
    if (!map) {
        std::fprintf(stderr, "skerry_author: %s\n", error.c_str());
        return 1;
    }
    engine::SceneObject& camObj = e.CreateObject("Camera");
    camObj.SetPosition({0, 10, 0.6f});
    auto& cam = camObj.AddComponent<engine::Camera>();
    cam.OrthographicSize = 6.2f;
    cam.Background = skerry::CustomColor::BackgroundColor;
    engine::SceneObject& root = e.Instantiate(*map->Template);
    // The template as the editor shows it: the authoring view of every tile, no game start.
    for (skerry::Tile* tile : root.GetComponentsInChildren<skerry::Tile>()) tile->UpdateVisuals();

    auto target = engine::OffscreenTarget::Create(engine::Screen::k_DefaultWidth,
                                                  engine::Screen::k_DefaultHeight, error);
    if (!target) {
        std::fprintf(stderr, "skerry_author: %s\n", error.c_str());
        return 1;
    }
    engine::Renderer renderer(e, target->Sdl());
    renderer.Render();
    if (!renderer.SavePng(out, error)) {
        std::fprintf(stderr, "skerry_author: %s\n", error.c_str());
        return 1;
    }
    // Reached only once the PNG is saved, so standard output stays empty on failure and errors go
    // to stderr.
    std::printf("%s (%s)\n%s", mapPath.c_str(), out.string().c_str(), map->Picture().c_str());
    return 0;
}
