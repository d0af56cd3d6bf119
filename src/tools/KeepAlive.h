// Keeps its object (and everything under it) alive when another scene is loaded.
#pragma once

#include "engine/Component.h"
#include "engine/SceneObject.h"

namespace skerry {

class KeepAlive : public engine::Component {
protected:
    void OnCreate() override { Object().MarkPersistent(); }
};

}  // namespace skerry
