// Writing pictures as PNG files, tuned for speed over size.
#pragma once

#include <filesystem>
#include <string>

struct SDL_Surface;

namespace engine {

// Writes `picture` (SDL_PIXELFORMAT_RGBA32) to `file` as an 8-bit RGBA PNG. Compresses at zlib's
// fastest level with the Sub filter: a screenshot costs a few milliseconds and about a fifth more bytes
// than the slowest level. False with `error` ("reason", without the file's name) on failure; a failed
// write may leave a partial file behind.
bool WritePng(const SDL_Surface& picture, const std::filesystem::path& file, std::string& error);

}  // namespace engine
