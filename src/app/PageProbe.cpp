// What a page's script may ask the running game (the browser tests read the game through it): the
// state a report's snapshot holds, where on the view a shop slot's piece, a map tile and a button are,
// and what the bot would do next, for a test's finger to do.
#include <emscripten.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Bot.h"
#include "app/ScreenTargets.h"
#include "engine/Engine.h"

namespace {
std::string s_answer;

const char* Answer(nlohmann::json value) {
    s_answer = value.dump();
    return s_answer.c_str();
}

// The page calls in from outside every object and frame: the running game's engine, or null.
engine::Engine* Running() {
    return engine::Engine::Current();
}
}  // namespace

extern "C" {

// The running game's snapshot, as JSON; "null" before it runs.
EMSCRIPTEN_KEEPALIVE const char* skerry_state() {
    engine::Engine* engine = Running();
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
    engine::Engine* engine = Running();
    engine::Vec2 at;
    std::string why = "the game is not running";
    if (!engine || !skerry_app::ButtonPoint(*engine, caption, at, why)) return Answer({{"error", why}});
    return Answer({{"at", {at.x, at.y}}});
}

// The bot's next action for the game as it stands ({"kind": "place" or "press", "payload": ...}, as in
// a script), which it leaves to the caller to carry out; "null" when it would do nothing now.
EMSCRIPTEN_KEEPALIVE const char* skerry_bot_next() {
    static std::unique_ptr<skerry_app::Bot> bot;
    static engine::Engine* of = nullptr;
    engine::Engine* engine = Running();
    if (!engine) return Answer(nullptr);
    if (engine != of || !bot) {
        bot = std::make_unique<skerry_app::Bot>(*engine, skerry_app::BotPace{});
        of = engine;
    }
    std::optional<skerry_app::ScriptAction> action = bot->Next(false);
    if (!action) return Answer(nullptr);
    return Answer({{"kind", action->Kind}, {"payload", action->Payload}});
}
}
