// Encoding pictures as PNG, tuned for speed over size.
#pragma once

#include <string>

struct SDL_Surface;

namespace engine {

// Encodes `picture` (SDL_PIXELFORMAT_RGBA32) into `out` as an 8-bit RGBA PNG, ready for
// WriteOutputFile. Compresses at zlib's fastest level with the Sub filter: a screenshot costs a few
// milliseconds and about a fifth more bytes than the slowest level. False with `error` ("reason",
// without a file's name) on failure.
bool EncodePng(const SDL_Surface& picture, std::string& out, std::string& error);

}  // namespace engine
