// The boot scene: the title, the loading bar and the start-up loading it waits for.
#pragma once

namespace engine {
class Engine;
}

namespace skerry {

// Registers the boot scene (k_BootScene) and the report's "boot" fields. RegisterGame calls it.
void RegisterBootScene(engine::Engine& engine);

}  // namespace skerry
