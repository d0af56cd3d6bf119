// What a page's script may ask the running game (the browser tests read the game through it): the
// state a report's snapshot holds, and where on the view a shop slot's piece, a map tile and a button are.
#include <emscripten.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/ScreenTargets.h"
#include "engine/Engine.h"

namespace {
std::string s_answer;

const char* Answer(nlohmann::json value) {
    s_answer = value.dump();
    return s_answer.c_str();
}
}  // namespace

extern "C" {

// The running game's snapshot, as JSON; "null" before it runs.
EMSCRIPTEN_KEEPALIVE const char* skerry_state() {
    engine::Engine* engine = engine::Engine::Current();
    return Answer(engine ? engine->StateSnapshot() : nlohmann::json());
}

// {"from": [x, y], "to": [x, y]} in view pixels (540 x 960): slot "A" or "B"'s piece and map tile
// (x, y); {"error": why} when either is not on the screen.
EMSCRIPTEN_KEEPALIVE const char* skerry_place_points(const char* slot, int x, int y) {
    engine::Vec2 from;
    engine::Vec2 to;
    std::string why;
    if (!skerry_app::SlotPiecePoint(slot, from, why) || !skerry_app::TilePoint({x, y}, to, why))
        return Answer({{"error", why}});
    return Answer({{"from", {from.x, from.y}}, {"to", {to.x, to.y}}});
}

// {"at": [x, y]} in view pixels: the visible button with that name or caption; {"error": why} if none.
EMSCRIPTEN_KEEPALIVE const char* skerry_button_point(const char* caption) {
    engine::Engine* engine = engine::Engine::Current();
    engine::Vec2 at;
    std::string why = "the game is not running";
    if (!engine || !skerry_app::ButtonPoint(*engine, caption, at, why)) return Answer({{"error", why}});
    return Answer({{"at", {at.x, at.y}}});
}
}
