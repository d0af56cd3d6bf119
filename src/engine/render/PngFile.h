// Encoding pictures as PNG, tuned for speed over size.
#pragma once

#include <string>

struct SDL_Surface;

namespace engine {

// Encodes `picture` (SDL_PIXELFORMAT_RGBA32) into `out` as an 8-bit RGBA PNG, ready for
// WriteOutputFile. Unfiltered rows compressed at libdeflate's fastest level: a 540 x 960 screenshot
// costs about 4 ms and about as many bytes as zlib's fastest level with a filter. False with `error`
// ("reason", without a file's name) on failure.
bool EncodePng(const SDL_Surface& picture, std::string& out, std::string& error);

}  // namespace engine
