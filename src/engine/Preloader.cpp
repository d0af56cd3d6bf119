// Asking for the queued assets and counting their arrival.
#include "engine/Preloader.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine {

// Starts each queued load and keeps the poll function it returns. Nothing stores progress: the
// counts run those polls afresh on each call.
void Preloader::OnFirstFrame() {
    _started = true;
    Assets& assets = GetEngine().GetAssets();
    for (auto& ask : _queued) _arrived.push_back(ask(assets));
}

int Preloader::CountWhere(bool (*test)(Arrival)) const {
    return static_cast<int>(std::count_if(_arrived.begin(), _arrived.end(),
                                          [test](const auto& arrival) { return test(arrival()); }));
}

int Preloader::ArrivedCount() const {
    return CountWhere([](Arrival a) { return a != Arrival::Pending; });
}

int Preloader::FailedCount() const {
    return CountWhere([](Arrival a) { return a == Arrival::Failed; });
}

bool Preloader::IsDone() const {
    // Without the _started test, an empty queue would read as done before the first frame, since 0
    // == 0.
    return _started && ArrivedCount() == Count();
}

}  // namespace engine
