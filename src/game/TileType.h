// What a tile is (sea, land, hidden island) and what it holds, with the names used in files and reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace skerry {

// Value names are lower case on purpose: map files and reports use them as they stand.
enum class TileType : int32_t { empty = 0, land = 1, hidden = 2 };
enum class TileContents : int32_t {
    empty = 0,
    entrance = 1,
    enemies = 2,
    boss = 3,
    reward = 4,
    exit_r = 5,
    exit_l = 6
};

constexpr const char* ToString(TileType t) {
    switch (t) {
        case TileType::empty:
            return "empty";
        case TileType::land:
            return "land";
        case TileType::hidden:
            return "hidden";
    }
    return "?";
}

constexpr const char* ToString(TileContents c) {
    switch (c) {
        case TileContents::empty:
            return "empty";
        case TileContents::entrance:
            return "entrance";
        case TileContents::enemies:
            return "enemies";
        case TileContents::boss:
            return "boss";
        case TileContents::reward:
            return "reward";
        case TileContents::exit_r:
            return "exit_r";
        case TileContents::exit_l:
            return "exit_l";
    }
    return "?";
}

inline std::optional<TileType> ParseTileType(std::string_view s) {
    for (TileType t : {TileType::empty, TileType::land, TileType::hidden})
        if (s == ToString(t)) return t;
    return std::nullopt;
}

inline std::optional<TileContents> ParseTileContents(std::string_view s) {
    for (TileContents c :
         {TileContents::empty, TileContents::entrance, TileContents::enemies, TileContents::boss,
          TileContents::reward, TileContents::exit_r, TileContents::exit_l})
        if (s == ToString(c)) return c;
    return std::nullopt;
}

}  // namespace skerry
