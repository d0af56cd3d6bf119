// The largest file of each kind the game reads, in one place: anything bigger is refused unread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace engine {

struct FileLimits {
    static constexpr std::uintmax_t k_MiB = 1024 * 1024;
    // JSON data: scripts and every JSON asset (maps, pieces, draw list, atlases, effects, models).
    static constexpr std::uintmax_t k_Json = 16 * k_MiB;
    static constexpr std::uintmax_t k_Png = 64 * k_MiB;
    static constexpr std::uintmax_t k_Sound = 64 * k_MiB;
    static constexpr std::uintmax_t k_Font = 32 * k_MiB;
    // The stored settings: a few dozen numbers.
    static constexpr std::uintmax_t k_Settings = k_MiB;

    // The reason a file of more than `limit` bytes is refused: "refused, it is bigger than 16 MiB".
    static std::string TooBig(std::uintmax_t limit) {
        return "refused, it is bigger than " +
               (limit % k_MiB ? std::to_string(limit) + " bytes" : std::to_string(limit / k_MiB) + " MiB");
    }
    // False, with `error` ("FILE: refused, it is bigger than N MiB"), when `file` is a regular file of
    // more than `limit` bytes; true for anything else (what cannot be measured is read with the limit).
    static bool Fits(const std::filesystem::path& file, std::uintmax_t limit, std::string& error) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) return true;
        const std::uintmax_t size = std::filesystem::file_size(file, ec);
        if (ec || size <= limit) return true;
        error = file.string() + ": " + TooBig(limit);
        return false;
    }
};

}  // namespace engine
