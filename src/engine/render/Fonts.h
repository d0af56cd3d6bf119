// Finds the interface font (DejaVu Sans Bold) and opens it at the pixel sizes asked for.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Assets;

class Fonts {
public:
    static constexpr const char* k_FileName = "DejaVuSans-Bold.ttf";
    // The asset path of the interface font: renderers share the one loaded (and possibly preloaded) copy.
    static constexpr const char* k_AssetPath = "Fonts/DejaVuSans-Bold";

    // Asset loader: finds the font as Find does (whatever `path` says) and opens the font library; null
    // with `error` saying what to install when there is no font file.
    static std::shared_ptr<Fonts> LoadAsset(Assets& assets, const std::string& path, std::string& error);

    // The font file: "Fonts/DejaVuSans-Bold.ttf" under `assetsRoot` if there is one, else the file
    // fontconfig names for DejaVu Sans Bold, else the first such file under the system's font folders
    // ($XDG_DATA_HOME, ~/.fonts, $XDG_DATA_DIRS). Empty with `error` saying what to install if none.
    static std::filesystem::path Find(const std::filesystem::path& assetsRoot, std::string& error);

    explicit Fonts(std::filesystem::path file);
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // The font at `pixelSize` (at least 1), opened on first use; null if the file cannot be opened.
    TTF_Font* At(int pixelSize);
    // The longest side, in pixels, of a picture a label's text may be drawn into.
    static constexpr int k_MaxLabelSide = 4096;
    // Whether `text` drawn with `font` (wrapped at its line breaks, as labels are) makes a picture of at
    // most k_MaxLabelSide on each side. A damaged font can claim glyphs or lines thousands of times its
    // size (a 12-pixel label 4,368 × 16,490 pixels, 288 MB); such a text is not drawn.
    static bool LabelFits(TTF_Font* font, const std::string& text);
    const std::filesystem::path& File() const { return _file; }

private:
    std::filesystem::path _file;
    std::map<int, TTF_Font*> _open;
    bool _ready = false;
};

}  // namespace engine
