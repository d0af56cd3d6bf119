// Assets by path relative to the assets root ("Map/Map_Start"), loaded at once or on a later frame.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/FileLimits.h"
#include "engine/Tasks.h"

namespace engine {

// The outcome of an asynchronous load. `co_await *request;` inside a timed task waits for it.
template <class T>
class AssetRequest {
public:
    AssetRequest() = default;
    // Not copyable: an awaiting task watches this very object.
    AssetRequest(const AssetRequest&) = delete;
    AssetRequest& operator=(const AssetRequest&) = delete;

    bool IsDone() const { return _done; }
    // The asset, or null when the load failed (then Error() says why).
    std::shared_ptr<T> Asset() const { return _asset; }
    const std::string& Error() const { return _error; }

    struct Awaiter {
        const AssetRequest* request;
        bool await_ready() const { return request->_done; }
        void await_suspend(Task::Handle h) const {
            const AssetRequest* r = request;
            h.promise().wait = {TaskWait::Kind::Condition, 0, 0, [r] { return r->_done; }};
        }
        void await_resume() const {}
    };
    Awaiter operator co_await() const { return Awaiter{this}; }

private:
    friend class Assets;
    bool _done = false;
    std::shared_ptr<T> _asset;
    std::string _error;
};

// Loads assets from one root folder. A typed asset T is loaded by a static function of its own:
//   static std::shared_ptr<T> LoadAsset(Assets&, const std::string& path, std::string& error);
// which returns null and fills `error` ("file: field: reason") when the file is missing or malformed.
// Running out of memory while loading refuses that asset.
// Loaded assets are cached by type and path. Failures are reported once on stderr (and to the failure
// listener); never fatal. A failed load is remembered too: asking again answers at once, without
// reading, until the asset's files ("PATH", "PATH.json", "PATH.png") change on disk.
// Every file handed out lies inside the root after symlinks are followed; a link out of it is refused.
class Assets {
public:
    explicit Assets(std::filesystem::path root);

    const std::filesystem::path& Root() const { return _root; }
    // The file for `assetPath` with one of `extensions` (tried in order), or empty with `error` set.
    // Paths are relative to the root; absolute paths, ".." parts and links out of the root are refused.
    std::filesystem::path Resolve(const std::string& assetPath, const std::vector<std::string>& extensions,
                                  std::string& error) const;
    // The folder for `assetPath` under the root, or empty with `error` set (same rules as Resolve).
    std::filesystem::path ResolveFolder(const std::string& assetPath, std::string& error) const;
    // Parses `assetPath` + ".json"; on failure returns a discarded value and sets `error` with the file,
    // the line and column, and the reason.
    nlohmann::json ReadJson(const std::string& assetPath, std::string& error) const;
    // The whole of `file` as bytes; false with `error` ("FILE: " and FileProblem's reason, or "FILE:
    // cannot be read") when it is no regular file or cannot be opened, or ("FILE: refused, it is bigger
    // than N MiB") beyond `limit` bytes.
    static bool ReadText(const std::filesystem::path& file, std::string& text, std::string& error,
                         std::uintmax_t limit = FileLimits::k_Json);
    // Why `file` is no file to read, once links are followed ("is a directory", "is a named pipe, not a
    // file", "cannot be read (too many levels of symbolic links)"), or empty for a regular file.
    static std::string FileProblem(const std::filesystem::path& file);

    template <class T>
    std::shared_ptr<T> Load(const std::string& path) {
        std::string error;
        return Load<T>(path, error);
    }
    template <class T>
    std::shared_ptr<T> Load(const std::string& path, std::string& error) {
        auto key = std::make_pair(std::type_index(typeid(T)), path);
        if (auto it = _cache.find(key); it != _cache.end()) return std::static_pointer_cast<T>(it->second);
        std::vector<long long> stamp = Stamp(path);
        if (auto it = _failed.find(key); it != _failed.end() && it->second.stamp == stamp) {
            error = it->second.error;
            return nullptr;
        }
        std::shared_ptr<T> asset;
        try {
            asset = T::LoadAsset(*this, path, error);
        } catch (const std::bad_alloc&) {
            // An asset too big for the memory left is refused like any other, never the end of the run.
            asset = nullptr;
            error = path + ": too big to load into the memory left";
        }
        if (!asset) {
            if (error.empty()) error = path + ": could not be loaded";
            _failed[key] = {std::move(stamp), error};
            ReportFailure(error);
            return nullptr;
        }
        _failed.erase(key);
        _cache[key] = asset;
        return asset;
    }
    // Serves `asset` for `path` from now on as if loaded from it (a file the player named outside the root).
    template <class T>
    void Adopt(const std::string& path, std::shared_ptr<T> asset) {
        auto key = std::make_pair(std::type_index(typeid(T)), path);
        _failed.erase(key);
        _cache[key] = std::move(asset);
    }
    // Starts a load that completes on a later frame (at the start of that frame's task phase).
    template <class T>
    std::shared_ptr<AssetRequest<T>> LoadAsync(const std::string& path) {
        auto request = std::make_shared<AssetRequest<T>>();
        _pending.push_back({_frame, [this, request, path] {
                                request->_asset = Load<T>(path, request->_error);
                                request->_done = true;
                            }});
        return request;
    }
    // Drops every cached asset and failure (the next load reads the file again).
    void ClearCache() {
        _cache.clear();
        _failed.clear();
    }
    // False, with `error` naming the link, when `file` lies outside the root once links are followed.
    bool Inside(const std::filesystem::path& file, std::string& error) const;
    // Reports a problem with an asset ("FILE: reason") once, as a failed load is: for the game's own
    // checks, such as a sound that is asked for but missing.
    void ReportProblem(const std::string& message) { ReportFailure(message); }
    // Called once with each problem reported, "FILE: reason" (those reported before it was set too).
    void SetFailureListener(std::function<void(const std::string& message)> listener);

    // Engine only: the frame being run, and completion of loads asked for in earlier frames.
    void SetFrame(long frame) { _frame = frame; }
    void CompletePending();

private:
    void ReportFailure(const std::string& message);
    // The modification times and sizes of the files an asset path may be read from.
    std::vector<long long> Stamp(const std::string& assetPath) const;
    // False, with `error` set, for paths that are empty, absolute or step outside the root.
    static bool IsSafePath(const std::string& assetPath, std::string& error);

    struct Pending {
        long frame;
        std::function<void()> complete;
    };
    std::filesystem::path _root;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> _cache;
    struct Failure {
        std::vector<long long> stamp;
        std::string error;
    };
    std::map<std::pair<std::type_index, std::string>, Failure> _failed;
    std::vector<Pending> _pending;
    std::vector<std::string> _reported;
    std::function<void(const std::string&)> _listener;
    long _frame = -1;
};

}  // namespace engine
