// Asset path resolution, JSON reading and asynchronous completion.
#include "engine/Assets.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/DataReader.h"

namespace engine {

namespace fs = std::filesystem;

Assets::Assets(fs::path root) : _root(std::move(root)) {}

bool Assets::IsSafePath(const std::string& assetPath, std::string& error) {
    fs::path rel(assetPath);
    if (assetPath.empty() || rel.is_absolute() || rel.has_root_name()) {
        error = "\"" + assetPath + "\": not an asset path (must be relative to the assets folder)";
        return false;
    }
    for (const auto& part : rel)
        if (part == "..") {
            error = "\"" + assetPath + "\": asset paths may not leave the assets folder";
            return false;
        }
    return true;
}

fs::path Assets::ResolveFolder(const std::string& assetPath, std::string& error) const {
    if (!IsSafePath(assetPath, error)) return {};
    fs::path folder = _root / assetPath;
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return folder;
    error = folder.string() + ": folder not found";
    return {};
}

fs::path Assets::Resolve(const std::string& assetPath, const std::vector<std::string>& extensions,
                         std::string& error) const {
    if (!IsSafePath(assetPath, error)) return {};
    for (const auto& ext : extensions) {
        fs::path candidate = _root / (assetPath + ext);
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    std::string tried = (_root / assetPath).string();
    if (!extensions.empty()) tried += extensions.front();
    error = tried + ": file not found";
    return {};
}

bool Assets::ReadText(const fs::path& file, std::string& text, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

nlohmann::json Assets::ReadJson(const std::string& assetPath, std::string& error) const {
    fs::path file = Resolve(assetPath, {".json"}, error);
    std::string text;
    if (file.empty() || !ReadText(file, text, error))
        return nlohmann::json(nlohmann::json::value_t::discarded);
    std::string why;
    nlohmann::json doc = ParseJsonText(text, why);
    if (doc.is_discarded()) error = file.string() + why;
    return doc;
}

void Assets::CompletePending() {
    std::vector<Pending> due;
    std::vector<Pending> later;
    for (auto& p : _pending) (p.frame < _frame ? due : later).push_back(std::move(p));
    _pending = std::move(later);
    for (auto& p : due) p.complete();
}

void Assets::ReportFailure(const std::string& message) {
    if (std::find(_reported.begin(), _reported.end(), message) != _reported.end()) return;
    _reported.push_back(message);
    std::fprintf(stderr, "skerry: %s\n", message.c_str());
}

}  // namespace engine
