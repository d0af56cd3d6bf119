// skerry_artgen: draws every sprite of the game and writes the atlases and the contact sheet.
#include "Artwork.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr
            << "usage: skerry_artgen <output folder>\n"
               "Writes NAME.png + NAME.json per atlas, Icon.png and ContactSheet.png into the folder.\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    try {
        using namespace artgen;
        std::vector<SpriteAtlas> atlases;
        atlases.emplace_back("Islands");
        PaintIslands(atlases.back());
        atlases.emplace_back("Props");
        PaintProps(atlases.back());
        atlases.emplace_back("Game");
        PaintGame(atlases.back());
        atlases.emplace_back("Troops");
        PaintTroops(atlases.back());
        atlases.emplace_back("UI");
        PaintUi(atlases.back());
        atlases.emplace_back("Boot");
        PaintBoot(atlases.back());
        atlases.emplace_back("nullSpriteRelease");
        PaintNullSprite(atlases.back());

        std::vector<const SpriteAtlas*> sheet;
        for (const SpriteAtlas& a : atlases) {
            a.Write(out);
            sheet.push_back(&a);
        }
        WriteIcon(atlases, out / "Icon.png");
        // The sheet is for people reviewing the art; the game never loads it.
        const Surface pieces = PaintIslandPreview(atlases.front());
        WriteContactSheet(sheet, {{"Pieces assembled (shop stage above, map stage below)", &pieces}},
                          out / "ContactSheet.png");
    } catch (const std::exception& e) {
        std::cerr << "skerry_artgen: " << e.what() << "\n";
        return 1;
    }
    // Hand back Cairo's and the font configuration's caches so leak checkers (the sanitizer
    // build runs this program while building) see a clean exit.
    cairo_debug_reset_static_data();
    FcFini();
    return 0;
}
