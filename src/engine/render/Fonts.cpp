// Font lookup and opening through SDL2_ttf.
#include "engine/render/Fonts.h"

#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "engine/Assets.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

bool IsFontFile(const fs::path& p) {
    std::error_code ec;
    return p.filename() == Fonts::k_FileName && fs::is_regular_file(p, ec);
}

fs::path AskFontconfig() {
    FILE* pipe = ::popen("fc-match -f '%{file}' 'DejaVu Sans:style=Bold' 2>/dev/null", "r");
    if (!pipe) return {};
    std::string out;
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    ::pclose(pipe);
    // fontconfig answers with its nearest match even when DejaVu is missing; only the real file will do.
    return IsFontFile(out) ? fs::path(out) : fs::path();
}

std::vector<fs::path> FontFolders() {
    std::vector<fs::path> out;
    const char* home = std::getenv("HOME");
    if (const char* d = std::getenv("XDG_DATA_HOME"); d && *d)
        out.push_back(fs::path(d) / "fonts");
    else if (home && *home)
        out.push_back(fs::path(home) / ".local/share/fonts");
    if (home && *home) out.push_back(fs::path(home) / ".fonts");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::stringstream list(dirs && *dirs ? dirs : "/usr/local/share:/usr/share");
    for (std::string d; std::getline(list, d, ':');)
        if (!d.empty()) out.push_back(fs::path(d) / "fonts");
    return out;
}

}  // namespace

fs::path Fonts::Find(const fs::path& assetsRoot, std::string& error) {
    if (!assetsRoot.empty() && IsFontFile(assetsRoot / "Fonts" / k_FileName))
        return assetsRoot / "Fonts" / k_FileName;
    if (fs::path p = AskFontconfig(); !p.empty()) return p;
    for (const fs::path& folder : FontFolders()) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        for (auto it =
                 fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (IsFontFile(it->path())) return it->path();
    }
    error = std::string("no font for the interface: ") + k_FileName +
            " was not found in the assets' Fonts folder, through fontconfig or in the system's font folders "
            "(install the Debian package fonts-dejavu-core)";
    return {};
}

std::shared_ptr<Fonts> Fonts::LoadAsset(Assets& assets, const std::string& /*path*/, std::string& error) {
    fs::path file = Find(assets.Root(), error);
    if (file.empty()) return nullptr;
    return std::make_shared<Fonts>(file);
}

Fonts::Fonts(fs::path file) : _file(std::move(file)) {
    _ready = TTF_Init() == 0;
}

Fonts::~Fonts() {
    for (auto& [size, font] : _open)
        if (font) TTF_CloseFont(font);
    if (_ready) TTF_Quit();
}

TTF_Font* Fonts::At(int pixelSize) {
    if (!_ready) return nullptr;
    if (pixelSize < 1) pixelSize = 1;
    auto it = _open.find(pixelSize);
    if (it != _open.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(_file.string().c_str(), pixelSize);
    _open[pixelSize] = font;
    return font;
}

}  // namespace engine
