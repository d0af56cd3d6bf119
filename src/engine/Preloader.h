// Loads a list of assets ahead of need, through the asynchronous path, and says when all have arrived.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"

namespace engine {

// Asks for every queued asset in its first frame, so that frame is drawn before any loading; the loads
// complete on the next frame boundary (see Assets::LoadAsync), the same frame on every machine. A load
// that fails counts as arrived: the loader has reported it, and whoever needs the asset later falls back
// as it would without a preload. The assets stay in the engine's cache after this component is gone.
class Preloader : public Component {
public:
    // Queues `path` as an asset of type T (anything Assets::Load takes). Call before the first frame;
    // later calls are ignored.
    template <class T>
    void Add(const std::string& path) {
        if (_started) return;
        _queued.push_back([path](Assets& assets) {
            auto request = assets.LoadAsync<T>(path);
            return std::function<Arrival()>([request] {
                if (!request->IsDone()) return Arrival::Pending;
                return request->Asset() ? Arrival::Loaded : Arrival::Failed;
            });
        });
    }

    // Assets queued, how many of them have arrived (loaded or failed), and how many of those failed.
    int Count() const { return static_cast<int>(_queued.size()); }
    int ArrivedCount() const;
    int FailedCount() const;
    // True once the loads were asked for and every one has arrived; false before the first frame.
    bool IsDone() const;

protected:
    void OnFirstFrame() override;

private:
    enum class Arrival { Pending, Loaded, Failed };
    int CountWhere(bool (*test)(Arrival)) const;

    std::vector<std::function<std::function<Arrival()>(Assets&)>> _queued;
    std::vector<std::function<Arrival()>> _arrived;
    bool _started = false;
};

}  // namespace engine
