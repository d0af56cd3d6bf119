// Finds the interface font (DejaVu Sans Bold) and opens it at the pixel sizes asked for.
#pragma once

#include <filesystem>
#include <map>
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Fonts {
public:
    static constexpr const char* k_FileName = "DejaVuSans-Bold.ttf";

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
    const std::filesystem::path& File() const { return _file; }

private:
    std::filesystem::path _file;
    std::map<int, TTF_Font*> _open;
    bool _ready = false;
};

}  // namespace engine
