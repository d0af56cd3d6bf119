// Asset path resolution, JSON reading and asynchronous completion.
#include "engine/Assets.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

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

nlohmann::json Assets::ReadJson(const std::string& assetPath, std::string& error) const {
    fs::path file = Resolve(assetPath, {".json"}, error);
    if (file.empty()) return nlohmann::json(nlohmann::json::value_t::discarded);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // Turn the byte offset into a line and column a person can find.
        size_t offset = std::min(e.byte > 0 ? e.byte - 1 : 0, text.size());
        long line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n');
        size_t lastNl = text.rfind('\n', offset == 0 ? 0 : offset - 1);
        size_t column = lastNl == std::string::npos ? offset + 1 : offset - lastNl;
        error =
            file.string() + ":" + std::to_string(line) + ":" + std::to_string(column) + ": not valid JSON";
        return nlohmann::json(nlohmann::json::value_t::discarded);
    } catch (const nlohmann::json::exception& e) {
        // Well-formed text the library still refuses, such as a number too large for a double (1e400).
        error = file.string() + ": not valid JSON (" + e.what() + ")";
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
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
