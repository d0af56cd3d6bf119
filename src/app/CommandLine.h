// The skerry command line: options, their validation and the help text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace skerry_app {

// A picture of the frame at real time `At` seconds, written to `File` (PNG).
struct Screenshot {
    double At = 0;
    std::string File;
};

struct CommandLine {
    bool Headless = false;
    bool Help = false;
    bool Version = false;
    std::optional<uint64_t> Seed;
    std::optional<double> Seconds;
    std::string Script;
    std::string Out;
    std::string Record;  // --record: the run's input written as a script that replays it
    std::string Assets;
    std::vector<Screenshot> Screenshots;  // in the order given
    bool Autoplay = false;                // the bot plays
    std::optional<int> Games;             // a batch of this many bot games (headless)
    std::optional<int> Jobs;              // games of a batch played at once
    std::string Map;                      // the map every game loads (listed name or file); empty: the run's
    std::optional<int> Island;            // the run starts at this island (1: the first map)
    std::string Settings;                 // the settings file to use; empty: the player's (window) or
                                          // fresh ones in memory (headless)
    std::optional<bool> Fullscreen;       // --fullscreen (true) or --window (false); unset: as last time
    bool DisableMusic = false;            // this run starts with the music off (the setting stays)
    bool DisableSfx = false;              // this run starts with the effects off (the setting stays)
    std::optional<double> Think;          // the bot's wait before each move, seconds; unset: see BotPaceOf
    std::optional<int> DragFrames;        // frames of each of the bot's drags; unset: see BotPaceOf
};

// How fast the bot plays: the real time it waits, once it could act, before each move, and the frames
// each drag of a piece takes.
struct BotPace {
    double ThinkSeconds = 0;
    int DragFrames = 0;
};
// --think lies from 0 to this; --drag-frames as a script's drag (k_MaxDragFrames, app/Script.h).
inline constexpr double k_MaxThinkSeconds = 60;
// The pace `options` asks for; what it leaves out, a person's in a window (a look of about a second,
// drags of about one), so a person watching can follow, and headless as fast as it goes (no wait, the
// script's place of k_PlaceFrames).
BotPace BotPaceOf(const CommandLine& options);

// The most games one batch plays (a day of them at 16 a second is a little over a million) and the
// most played at once; --seconds and --screenshot times lie from 0 to k_MaxRunSeconds (app/Script.h).
inline constexpr int k_MaxGames = 1000000;
inline constexpr int k_MaxJobs = 1024;

// Parses argv. On a wrong option returns false and sets `error` to one line naming the option and why.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string& error);
std::string HelpText();

}  // namespace skerry_app
