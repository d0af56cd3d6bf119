// The game's clips by asset name, each with the function that composes it.
#pragma once

#include "Buffer.h"

#include <string_view>
#include <vector>

namespace soundgen {

struct Recipe {
    std::string_view Name;
    Buffer (*Make)();
};

// Every clip the generator knows, in a fixed order.
const std::vector<Recipe>& Recipes();

}  // namespace soundgen
