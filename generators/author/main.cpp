// Authoring commands for designers: "update-visuals" shows a map template as its tiles' authoring view;
// "setup-tiles" sets a piece template's cells up as placed land and shows them.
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
#include "engine/ui/InterfacePass.h"
#include "game/Map.h"
#include "game/MapTemplate.h"
#include "game/Piece.h"
#include "game/PieceTemplate.h"
#include "util/CustomColor.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
    std::fputs(
        "Usage: skerry_author update-visuals MAP OUT.png [--assets DIR]\n"
        "  Draws the map template MAP (for example Map/Map_Start) with \"Update Visuals\" applied to\n"
        "  every tile, writes the picture to OUT.png and prints the template's grid.\n"
        "Usage: skerry_author setup-tiles PIECE OUT.png [--assets DIR]\n"
        "  Runs \"Setup Tiles\" on the piece template PIECE (for example Pieces/CornerLeftUp): every cell\n"
        "  gets its offset from the centre, land and no contents, and drops in as placed land. Prints each\n"
        "  cell's coordinates and draws the piece to OUT.png.\n",
        stderr);
    return 2;
}

fs::path DefaultAssets() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return exe.parent_path() / "assets";
}

// Draws what the engine holds through a camera looking down at `centre`, `size` units to the top edge.
bool Draw(engine::Engine& e, engine::Vec3 centre, float size, const fs::path& out, std::string& error) {
    engine::SceneObject& camObj = e.CreateObject("Camera");
    camObj.SetPosition({centre.x, 10, centre.z});
    auto& cam = camObj.AddComponent<engine::Camera>();
    cam.OrthographicSize = size;
    cam.Background = skerry::CustomColor::BackgroundColor;
    auto target = engine::OffscreenTarget::Create(engine::Screen::k_DefaultWidth,
                                                  engine::Screen::k_DefaultHeight, error);
    if (!target) return false;
    engine::Renderer renderer(e, target->Sdl(), {engine::InterfaceDrawPass(e)});
    renderer.Render();
    return renderer.SavePng(out, error);
}

int UpdateVisuals(engine::Engine& e, const std::string& mapPath, const fs::path& out) {
    std::string error;
    auto map = e.GetAssets().Load<skerry::MapTemplate>(mapPath, error);
    if (!map) {
        std::fprintf(stderr, "skerry_author: %s\n", error.c_str());
        return 1;
    }
    engine::SceneObject& root = e.Instantiate(*map->Template);
    // The template as the editor shows it: the authoring view of every tile, no game start.
    for (skerry::Tile* tile : root.GetComponentsInChildren<skerry::Tile>()) tile->UpdateVisuals();
    if (!Draw(e, {0, 0, 0.6f}, 6.2f, out, error)) {
        std::fprintf(stderr, "skerry_author: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s (%s)\n%s", mapPath.c_str(), out.string().c_str(), map->Picture().c_str());
    return 0;
}

int SetupTiles(engine::Engine& e, const std::string& piecePath, const fs::path& out) {
    std::string error;
    auto piece = e.GetAssets().Load<skerry::PieceTemplate>(piecePath, error);
    if (!piece) {
        std::fprintf(stderr, "skerry_author: %s\n", error.c_str());
        return 1;
    }
    skerry::Piece& p = *e.Instantiate(*piece->Template).GetComponent<skerry::Piece>();
    e.Frame();  // the piece names its cells' sprites from its shape in its first frame
    p.SetupTiles();
    // The drop animation jumps to its end: the picture shows the cells as they lie once landed.
    for (skerry::Tile* t : p.Cells()) e.Tweens().KillAll(&t->Object(), true);
    std::printf("%s (%s)\n", piecePath.c_str(), out.string().c_str());
    for (const skerry::Tile* t : p.Cells())
        std::printf("  cell (%d, %d): %s, %s, sprite %s\n", t->Coordinates.X, t->Coordinates.Y,
                    skerry::ToString(t->Type), skerry::ToString(t->Contents),
                    t->IslandSpriteName("_01").c_str());
    engine::Vec3 middle;
    for (const skerry::Tile* t : p.Cells())
        middle = middle + t->Object().Position() * (1.0f / p.Cells().size());
    if (!Draw(e, middle, 2.5f, out, error)) {
        std::fprintf(stderr, "skerry_author: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return Usage();
    std::string command = argv[1];
    if (command != "update-visuals" && command != "setup-tiles") return Usage();
    std::string assetPath = argv[2];
    fs::path out = argv[3];
    fs::path assets = DefaultAssets();
    for (int i = 4; i < argc; ++i) {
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
    e.RegisterScene("Author", [](engine::Engine&) {});
    e.LoadScene("Author");
    return command == "update-visuals" ? UpdateVisuals(e, assetPath, out) : SetupTiles(e, assetPath, out);
}
