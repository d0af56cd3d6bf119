// How large the interface font draws a text, for tests that a caption fits its box.
#pragma once

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/ui/Label.h"

#include <gtest/gtest.h>

#include <string>

namespace skerry_test {

// The size in view pixels of the picture of `text` drawn `fontSize` pixels high in the interface font,
// as the renderer rasterises it on a 540 × 960 view; (-1, -1) when the font cannot be had.
engine::Vec2 TextSize(engine::Engine& e, const std::string& text, float fontSize);

// Whether `label` shows `text` (its own text when empty) inside its rectangle; the message says by how
// much it does not.
::testing::AssertionResult FitsItsBox(engine::Engine& e, const engine::Label& label,
                                      const std::string& text = "");

}  // namespace skerry_test
