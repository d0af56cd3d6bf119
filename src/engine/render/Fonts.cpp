// Font lookup and opening through SDL2_ttf.
#include "engine/render/Fonts.h"

#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "engine/Assets.h"
#include "engine/FileLimits.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The name must match exactly, case included. Passing an error code makes a missing or unreadable
// path answer false instead of throwing.
bool IsFontFile(const fs::path& p) {
    std::error_code ec;
    return p.filename() == Fonts::k_FileName && fs::is_regular_file(p, ec);
}

// Asked through the library, not the fc-match program: no shell, no PATH, no second process.
fs::path AskFontconfig() {
#ifdef __EMSCRIPTEN__
    // A page has no fontconfig; the assets carry the font.
    return {};
#else
    // A configuration of our own, apart from fontconfig's current one, so destroying it below
    // disturbs no other user of the library.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return {};
    fs::path out;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:style=Bold"));
    // FcFontMatch expects both substitutions to have been applied to the pattern first.
    if (pattern && FcConfigSubstitute(config, pattern, FcMatchPattern)) {
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* file = nullptr;
            // The string belongs to `match`, so it is copied into `out` before the pattern is
            // destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                out = reinterpret_cast<const char*>(file);
            FcPatternDestroy(match);
        }
    }
    if (pattern) FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    // fontconfig answers with its nearest match even when DejaVu is missing; only the real file will do.
    return IsFontFile(out) ? out : fs::path();
#endif
}

// Unset and empty variables count alike. With HOME=/home/u and no XDG variables this gives
// /home/u/.local/share/fonts, /home/u/.fonts, /usr/local/share/fonts and /usr/share/fonts, in that
// order. Folders are not checked here; Candidates skips those that do not exist.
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

namespace {
// Where the font may be, best first: the assets' own copy, fontconfig's answer, the font folders.
std::vector<fs::path> Candidates(const fs::path& assetsRoot) {
    std::vector<fs::path> out;
    // An empty root would turn this into a relative path, looked up in the working directory.
    if (!assetsRoot.empty() && IsFontFile(assetsRoot / "Fonts" / Fonts::k_FileName))
        out.push_back(assetsRoot / "Fonts" / Fonts::k_FileName);
    if (fs::path p = AskFontconfig(); !p.empty()) out.push_back(p);
    for (const fs::path& folder : FontFolders()) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        // Stepping with increment(ec) keeps a failing folder from throwing: the error ends this
        // folder's walk and the next folder is tried.
        for (auto it =
                 fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (IsFontFile(it->path())) {
                // The first hit ends the search, so the folders add at most one entry and the list
                // holds at most three.
                out.push_back(it->path());
                return out;
            }
    }
    return out;
}

std::string NotFound() {
    return std::string("no font for the interface: ") + Fonts::k_FileName +
           " was not found in the assets' Fonts folder, through fontconfig or in the system's font folders "
           "(install the Debian package fonts-dejavu-core)";
}
}  // namespace

// Goes by name and file type only, without opening the file; `error` is left alone on success.
fs::path Fonts::Find(const fs::path& assetsRoot, std::string& error) {
    std::vector<fs::path> files = Candidates(assetsRoot);
    if (!files.empty()) return files.front();
    error = NotFound();
    return {};
}

std::shared_ptr<Fonts> Fonts::LoadAsset(Assets& assets, const std::string& /*path*/, std::string& error) {
    std::vector<fs::path> files = Candidates(assets.Root());
    if (files.empty()) {
        error = NotFound();
        return nullptr;
    }
    // SDL2_ttf counts its initialisations. This one covers the probing below and is given back by
    // the TTF_Quit after the loop; the Fonts object takes its own, which keeps the library running
    // afterwards.
    if (TTF_Init() != 0) {
        error = std::string("the font library cannot start (") + TTF_GetError() + ")";
        return nullptr;
    }
    std::shared_ptr<Fonts> out;
    for (const fs::path& file : files) {
        std::string inside;
        // The assets' copy must not be a link out of the assets folder.
        if (file.parent_path().parent_path() == assets.Root() &&
            assets.Resolve(std::string("Fonts/") + k_FileName, {""}, inside).empty()) {
            assets.ReportProblem(inside + "; the system's font is used");
            continue;
        }
        if (std::string big; !FileLimits::Fits(file, FileLimits::k_Font, big)) {
            assets.ReportProblem(big + (&file != &files.back() ? "; the next one is tried" : ""));
            continue;
        }
        // A damaged file is only found out by opening it; the next candidate may still serve.
        if (TTF_Font* probe = TTF_OpenFont(file.string().c_str(), 16)) {
            // The probe only proves that the file opens; At opens its own handles later.
            TTF_CloseFont(probe);
            out = std::make_shared<Fonts>(file);
            break;
        }
        assets.ReportProblem(file.string() + ": not a font that can be read (" + TTF_GetError() + ")" +
                             (&file != &files.back() ? "; the next one is tried" : ""));
    }
    TTF_Quit();
    if (!out)
        error = std::string("no readable font for the interface: every ") + k_FileName +
                " found is damaged (install the Debian package fonts-dejavu-core again)";
    return out;
}

// `_ready` records whether this object holds an initialisation: without one, At returns null and
// the destructor skips TTF_Quit.
Fonts::Fonts(fs::path file) : _file(std::move(file)) {
    _ready = TTF_Init() == 0;
}

// Fonts are closed while the library is still running, hence before TTF_Quit. Pointers handed out
// by At end with this object.
Fonts::~Fonts() {
    for (auto& [size, font] : _open)
        if (font) TTF_CloseFont(font);
    if (_ready) TTF_Quit();
}

// Each line is measured alone, and the height is the line count times the line step. At a step of
// 28, 146 lines (4088) fit and 147 (4116) do not.
bool Fonts::LabelFits(TTF_Font* font, const std::string& text) {
    if (!font) return false;
    const long long lineSkip = std::max(TTF_FontLineSkip(font), TTF_FontHeight(font));
    if (lineSkip < 0 || lineSkip > k_MaxLabelSide) return false;
    long long lines = 0;
    size_t from = 0;
    // `<=` counts the empty line after a final break: "a\n" is two lines, and an empty text is
    // one.
    while (from <= text.size()) {
        size_t end = std::min(text.find('\n', from), text.size());
        const std::string line = text.substr(from, end - from);
        int w = 0;
        int h = 0;
        if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return false;
        if (w < 0 || w > k_MaxLabelSide || h < 0 || h > k_MaxLabelSide) return false;
        ++lines;
        from = end + 1;
    }
    return lines * lineSkip <= k_MaxLabelSide;
}

// The size is clamped before the lookup, so 0 and -5 share the entry for 1. A failed open is
// stored as null too and not tried again. The object keeps ownership: callers must not close the
// font.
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
