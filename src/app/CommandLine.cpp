// Command-line parsing.
#include "app/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Script.h"

namespace skerry_app {

namespace {
// The bot's pace in a window, unless the command line says.
constexpr double k_WindowThinkSeconds = 1.0;
// Used only when neither the command line nor a headless run sets the drag length. At the 30
// frames a second the help text gives, one drag takes about a second. The help text writes this
// default and the think time out as plain text, so a change here needs the same change there.
constexpr int k_WindowDragFrames = 30;

// One grammar for every number on the line: a whole number is decimal digits and nothing else (no sign,
// no spaces, no hex, no exponent); seconds are the same digits with an optional fraction (2, 0.25).
// Anything a person might mistype (" 5", "0x10", "1e3") is refused rather than read some other way.
bool AllDigits(std::string_view s) {
    // `all_of` is true for an empty range, so the emptiness test is what refuses "". Comparing
    // with '0' and '9' directly keeps the answer independent of the locale and well defined for
    // negative `char` values. Leading zeros pass: "007" is digits and later reads as 7.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
// Both sides of the first dot must hold at least one digit, so ".5" and "2." are refused along
// with "1.2.3", whose part after the first dot ("2.3") still contains a dot.
bool IsPlainDecimal(std::string_view s) {
    size_t dot = s.find('.');
    return dot == std::string_view::npos ? AllDigits(s)
                                         : AllDigits(s.substr(0, dot)) && AllDigits(s.substr(dot + 1));
}
// What a refusal adds when the value is not written as the grammar asks (a number that is only out of
// range needs no lesson in writing it).
std::string WholeHint(const std::string& s) {
    // "0" for --games is well written but out of range and gets no hint; "1e3" gets it. The text
    // starts with a comma because it continues the caller's sentence.
    return AllDigits(s) ? "" : ", written as decimal digits only (for example 42)";
}
std::string SecondsHint(const std::string& s) {
    return IsPlainDecimal(s) ? ""
                             : ", written as decimal digits with an optional fraction (for example 2 or 1.5)";
}
// Accepts 1 to `max`, both included, so zero is refused here and callers need no check of their
// own. `v` may already hold the refused number when this returns false, so it is to be used only
// after true.
bool ParseCount(const std::string& s, int max, int& v) {
    if (!AllDigits(s)) return false;
    // A number too large for an `int` comes back as an error code instead of wrapping, so
    // "99999999999" is refused before the range test could see a wrong value.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() && v >= 1 && v <= max;
}
// Takes the whole unsigned 64-bit range, zero included: 18446744073709551615 passes and one more
// is refused through the error code of `from_chars`.
bool ParseU64(const std::string& s, uint64_t& v) {
    if (!AllDigits(s)) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}
// Zero is a valid time here, unlike in ParseCount. The grammar test runs first because `strtod`
// alone would also take leading spaces, signs, hex, exponents and "inf".
bool ParseSeconds(const std::string& s, double& v, double max = k_MaxRunSeconds) {
    if (!IsPlainDecimal(s)) return false;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    // `strtod` follows the C locale's decimal point, so the end pointer must reach the end of the
    // text: a value read only up to its dot is refused, not shortened. A digit string too long for
    // a double becomes infinite and fails `isfinite`.
    return end == s.c_str() + s.size() && std::isfinite(v) && v >= 0 && v <= max;
}
bool EndsWithPng(const std::string& file) {
    // Five characters is the shortest name with something before the extension ("a.png"); a bare
    // ".png" is refused. The test also keeps the `size() - 4` below from wrapping around.
    if (file.size() < 5) return false;
    std::string ext = file.substr(file.size() - 4);
    // The cast matters: `tolower` is undefined for negative values other than EOF, which a plain
    // `char` from a non-ASCII name can be. Lowering the case lets "SHOT.PNG" pass.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png";
}
// "-" or an existing pipe or device: written into as it is, whatever its name.
bool IsStream(const std::string& file) {
    // With an error code the query reports a failure instead of throwing. It follows links, so a
    // link to a pipe counts as a pipe, and a name that does not exist yet is no stream.
    std::error_code ec;
    auto status = std::filesystem::status(file, ec);
    return file == "-" ||
           (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
            !std::filesystem::is_directory(status));
}
// True when two outputs would land in one place: the same name (two "-" share standard output), or one
// file under two spellings (./x and x, a link and its target). Writing one character device twice
// (the null device) harms nothing.
bool SameOutput(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    // Must come before the file system is asked, since there "-" would mean a file of that name in
    // the current folder.
    if (a == "-" || b == "-") return a == b;
    std::error_code ec;
    // Stands before the comparison of names, so that the null device given twice under one
    // spelling is still accepted.
    if (fs::is_character_file(a, ec)) return false;
    if (a == b) return true;
    // Settles two existing files, links included. When either one is missing, as outputs often are
    // before a run, this cannot answer and the comparison of paths below decides.
    if (fs::equivalent(a, b, ec) && !ec) return true;
    // Made absolute first: a relative name none of whose parts exists is otherwise left relative.
    const fs::path ca = fs::weakly_canonical(fs::absolute(a, ec), ec);
    // A path that cannot be resolved counts as different, so the run is refused only for a clash
    // that was actually found.
    if (ec) return false;
    const fs::path cb = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return !ec && ca == cb;
}

// False, with `error` naming both options, when two of the run's outputs (report, recording, pictures)
// would be written to one place, one over the other or interleaved.
bool OutputsApart(const CommandLine& out, std::string& error) {
    // Holds only the outputs that were given, because two options left empty would otherwise
    // compare as the same name.
    std::vector<std::pair<std::string, std::string>> outputs;  // option, file
    if (!out.Record.empty()) outputs.emplace_back("--record", out.Record);
    if (!out.Out.empty()) outputs.emplace_back("--out", out.Out);
    for (const Screenshot& shot : out.Screenshots) outputs.emplace_back("--screenshot", shot.File);
    // Compares each pair once and stops at the first clash, so the message names one pair even if
    // several share a place.
    for (size_t i = 0; i < outputs.size(); ++i)
        for (size_t j = i + 1; j < outputs.size(); ++j)
            if (SameOutput(outputs[i].second, outputs[j].second)) {
                // Two pictures to one file read: two --screenshot options name the same file
                // ("a.png"). Different options, or different spellings, are both quoted: --record
                // and --out name the same file ("run.json" and "./run.json").
                const bool two = outputs[i].first == outputs[j].first;
                error = (two ? "two " + outputs[i].first + " options"
                             : outputs[i].first + " and " + outputs[j].first) +
                        " name the same file (\"" + outputs[i].second +
                        (outputs[i].second == outputs[j].second ? "" : "\" and \"" + outputs[j].second) +
                        "\"): give each its own";
                return false;
            }
    return true;
}
}  // namespace

// A value typed by the user wins over both defaults. Since the fields are optionals, --think 0 in
// a window stays 0 and does not fall back to the one-second default.
BotPace BotPaceOf(const CommandLine& options) {
    BotPace pace;
    pace.ThinkSeconds = options.Think.value_or(options.Headless ? 0 : k_WindowThinkSeconds);
    pace.DragFrames = options.DragFrames.value_or(options.Headless ? k_PlaceFrames : k_WindowDragFrames);
    return pace;
}

// Limits and defaults appear here as literal text, not built from the constants, so a change to
// k_MaxThinkSeconds, k_MaxDragFrames or a default pace has to be repeated in these lines.
std::string HelpText() {
    return "Usage: skerry [options]\n"
           "Plays Skerry in a window, or headless for tests and tools.\n\n"
           "  --headless           run with no window and no audio device, as fast as possible\n"
           "  --seed N             seed of the run's random numbers (default 1)\n"
           "  --seconds S          quit after S seconds of application time (headless: 10 if not given)\n"
           "  --script FILE        headless: a JSON script of timed actions\n"
           "  --out FILE           write the JSON report to FILE (\"-\": standard output)\n"
           "  --record FILE        write the run's input as a script that replays it headless (--script)\n"
           "  --assets DIR         read the game's assets from DIR\n"
           "  --screenshot T:FILE  write the frame at T seconds as a PNG picture (may repeat)\n"
           "  --autoplay           the bot plays (in a window you can take over by dragging); headless\n"
           "                       with no --seconds it plays one game, to its game-over panel\n"
           "  --think S            with --autoplay: the bot waits S seconds (0 to 60) before each move\n"
           "                       (default: 1 in a window, 0 headless)\n"
           "  --drag-frames N      with --autoplay: each of the bot's drags takes N frames (1 to 600,\n"
           "                       30 a second; default: 30 in a window, 8 headless)\n"
           "  --games N            with --headless --autoplay: play N games from seeds S, S+1, ... (S from\n"
           "                       --seed) and print a table; --out writes it as JSON\n"
           "  --jobs N             games of a batch played at once (default and most: the number of cores)\n"
           "  --map MAP            every game plays MAP: a map the run lists (assets/Map/Run.json, such\n"
           "                       as Map/Map), as at its first island, or a map file's path, as drawn\n"
           "  --island N           start the run at island N, as if N - 1 maps had been won in a row\n"
           "                       (assets/Map/Run.json says which map each island plays, how strong)\n"
           "  --settings FILE      read and write the settings in FILE (made if missing); otherwise\n"
           "                       the window uses the player's and headless runs fresh ones in memory\n"
           "  --fullscreen         fill the display (F11 or Alt+Enter switch while playing)\n"
           "  --window             play in a window; without either, the game starts as it was left\n"
           "  --disable-music      start with the music off, leaving the stored choice as it is\n"
           "  --disable-sfx        start with the sound effects off, leaving the stored choice as it is\n"
           "  --help               show this help\n"
           "  --version            show the version\n\n"
           "An option with a value is given once (--screenshot may repeat). Whole numbers are decimal\n"
           "digits (42); seconds are decimal digits with an optional fraction (2, 1.5): no sign, spaces,\n"
           "hex or exponent.\n";
}

namespace {

// The message quotes what was typed; a control character in it (a newline) is shown as \xNN, so the
// message stays one line.
std::string OneLine(const std::string& message) {
    std::string out;
    for (char c : message) {
        // Without the cast, bytes above 0x7f could be negative and count as control characters;
        // with it, UTF-8 text in a file name passes through unchanged.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
            out += c;
            continue;
        }
        // Four characters, such as \x0a for a newline, and the terminating zero.
        char code[5];
        std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(c));
        out += code;
    }
    return out;
}

// Declared ahead because ParseCommandLine calls it, while its body follows in the reopened unnamed
// namespace.
bool ParseArguments(int argc, const char* const* argv, CommandLine& out, std::string& error);

}  // namespace

// The single exit for errors, so each message gets cleaned by OneLine wherever it was made. On
// failure `out` may hold the options read before the wrong one and should not be used. `out` is
// not reset first: pass a fresh one.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string& error) {
    if (ParseArguments(argc, argv, out, error)) return true;
    error = OneLine(error);
    return false;
}

namespace {

// Works in two passes: the loop reads and checks each option alone, then the tests after it check
// combinations. Combinations wait until the end because options may come in any order. The first
// problem found ends the parse, so `error` describes just one.
bool ParseArguments(int argc, const char* const* argv, CommandLine& out, std::string& error) {
    // Options with a value are given once: a second one would quietly win over the first, so it is
    // refused. A flag said twice says the same thing (--fullscreen with --window is refused below).
    std::set<std::string> given;
    // Starts at 1 because argv[0] is the program's name. `needValue` also advances `i` when it
    // takes the next word as a value.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasInline = false;
        // Splits at the first '=' only, so --out=a=b.json gives the value "a=b.json". `rfind` with
        // position 0 tests the prefix; words without the two dashes are left whole.
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasInline = true;
        }
        // "--headless=no" must not quietly mean --headless.
        if (hasInline &&
            (arg == "--headless" || arg == "--help" || arg == "--version" || arg == "--autoplay")) {
            error = arg + " takes no value (\"" + value + "\" given)";
            return false;
        }
        // Fills `value` from the inline part or from the next word, and sets `error` itself on
        // failure, so callers just return false. An inline value may be empty (--out=), which is
        // why branches that need a name test for that themselves.
        auto needValue = [&](const char* what) -> bool {
            // `insert` both records the option and tells whether it was there already. The name
            // has lost its "=value" by now, so --seed 1 --seed=2 counts as a repeat.
            if (arg != "--screenshot" && !given.insert(arg).second) {
                error = arg + " is given more than once: give it once";
                return false;
            }
            if (hasInline) return true;
            if (i + 1 >= argc) {
                error = arg + " needs " + what;
                return false;
            }
            value = argv[++i];
            return true;
        };
        if (arg == "--headless") {
            out.Headless = true;
        } else if (arg == "--help" || arg == "-h") {
            out.Help = true;
        } else if (arg == "--version") {
            out.Version = true;
        } else if (arg == "--seed") {
            if (!needValue("a whole number")) return false;
            uint64_t v = 0;
            if (!ParseU64(value, v)) {
                error = "--seed: \"" + value + "\" is not a whole number >= 0" + WholeHint(value);
                return false;
            }
            out.Seed = v;
        } else if (arg == "--seconds") {
            if (!needValue("a number of seconds")) return false;
            double v = 0;
            if (!ParseSeconds(value, v)) {
                error = "--seconds: \"" + value + "\" is not a number of seconds from 0 to 86400 (a day)" +
                        SecondsHint(value);
                return false;
            }
            out.Seconds = v;
        } else if (arg == "--script") {
            if (!needValue("a file")) return false;
            out.Script = value;
        } else if (arg == "--out") {
            if (!needValue("a file")) return false;
            if (value.empty()) {
                error = "--out: needs a file name (or \"-\" for standard output), not an empty one";
                return false;
            }
            out.Out = value;
        } else if (arg == "--record") {
            if (!needValue("a file")) return false;
            if (value.empty()) {
                error = "--record: needs a file name, not an empty one";
                return false;
            }
            out.Record = value;
        } else if (arg == "--assets") {
            if (!needValue("a folder")) return false;
            out.Assets = value;
        } else if (arg == "--screenshot") {
            if (!needValue("TIME:FILE.png")) return false;
            // The first colon ends the time, so the file name may contain more of them:
            // "1.5:a:b.png" is the time 1.5 and the file "a:b.png".
            auto colon = value.find(':');
            if (colon == std::string::npos) {
                error = "--screenshot: \"" + value + "\" must be TIME:FILE.png (for example 1.5:shot.png)";
                return false;
            }
            Screenshot shot;
            std::string time = value.substr(0, colon);
            shot.File = value.substr(colon + 1);
            if (!ParseSeconds(time, shot.At)) {
                error = "--screenshot: \"" + time + "\" is not a number of seconds from 0 to 86400 (a day)" +
                        SecondsHint(time);
                return false;
            }
            // The name is tried first, and the file system is asked only when it does not end in
            // .png.
            if (!EndsWithPng(shot.File) && !IsStream(shot.File)) {
                error = "--screenshot: \"" + shot.File +
                        "\" must be a file name ending in .png, \"-\" (standard output), a pipe or a device";
                return false;
            }
            out.Screenshots.push_back(std::move(shot));
        } else if (arg == "--fullscreen" || arg == "--window") {
            bool full = arg == "--fullscreen";
            // Only the opposite choice is refused; --fullscreen given twice agrees with itself and
            // passes.
            if (out.Fullscreen && *out.Fullscreen != full) {
                error = "--fullscreen and --window cannot be combined: choose one";
                return false;
            }
            out.Fullscreen = full;
        } else if (arg == "--disable-music") {
            out.DisableMusic = true;
        } else if (arg == "--disable-sfx") {
            out.DisableSfx = true;
        } else if (arg == "--autoplay") {
            out.Autoplay = true;
        } else if (arg == "--think") {
            if (!needValue("a number of seconds")) return false;
            double v = 0;
            if (!ParseSeconds(value, v, k_MaxThinkSeconds)) {
                error = "--think: \"" + value + "\" is not a number of seconds from 0 to " +
                        std::to_string(static_cast<int>(k_MaxThinkSeconds)) + SecondsHint(value);
                return false;
            }
            out.Think = v;
        } else if (arg == "--drag-frames") {
            if (!needValue("a whole number of frames")) return false;
            int v = 0;
            if (!ParseCount(value, k_MaxDragFrames, v)) {
                error = "--drag-frames: \"" + value + "\" is not a whole number of frames from 1 to " +
                        std::to_string(k_MaxDragFrames) + WholeHint(value);
                return false;
            }
            out.DragFrames = v;
        } else if (arg == "--island") {
            if (!needValue("a whole number >= 1")) return false;
            int v = 0;
            if (!ParseCount(value, 1000, v)) {
                error = "--island: \"" + value + "\" is not a whole number from 1 to 1000" + WholeHint(value);
                return false;
            }
            out.Island = v;
        } else if (arg == "--games" || arg == "--jobs") {
            if (!needValue("a whole number >= 1")) return false;
            int v = 0;
            // One branch serves both options; the name picks the limit here and the field to store
            // into below.
            const int max = arg == "--games" ? k_MaxGames : k_MaxJobs;
            if (!ParseCount(value, max, v)) {
                error = arg + ": \"" + value + "\" is not a whole number from 1 to " + std::to_string(max) +
                        WholeHint(value);
                return false;
            }
            (arg == "--games" ? out.Games : out.Jobs) = v;
        } else if (arg == "--map") {
            if (!needValue("a map name")) return false;
            // Whether it names a listed map or a map file is known once the assets are found.
            if (value.empty()) {
                error = "--map: needs a map's name or a map file's path, not an empty one";
                return false;
            }
            out.Map = value;
        } else if (arg == "--settings") {
            if (!needValue("a file")) return false;
            std::error_code ec;
            if (value.empty()) {
                error = "--settings: needs a file name, not an empty one";
                return false;
            }
            // The empty test above must come first, as `back()` needs a character. The trailing
            // slash catches a folder that does not exist yet, which `is_directory` cannot. For
            // "saves/" the message suggests "saves/settings.json".
            if (value.back() == '/' || std::filesystem::is_directory(value, ec)) {
                error = "--settings: \"" + value + "\" is a folder; name a file in it (for example " +
                        (std::filesystem::path(value) / "settings.json").string() + ")";
                return false;
            }
            out.Settings = value;
        } else {
            error = "unknown option \"" + arg + "\" (see --help)";
            return false;
        }
    }
    // Help and version skip the combination tests, so --help with --games 5 alone still succeeds.
    // A malformed or unknown option has already failed in the loop, even beside --help.
    if (out.Help || out.Version) return true;
    if (out.Autoplay && !out.Script.empty()) {
        error = "--autoplay and --script cannot be combined: the bot plays by itself";
        return false;
    }
    // Tests whether the option was given, not its value. Both flags are required: either one
    // missing refuses the batch.
    if (out.Games && (!out.Headless || !out.Autoplay)) {
        error = "--games needs --headless and --autoplay";
        return false;
    }
    if (out.Island && !out.Map.empty()) {
        error = "--island and --map cannot be combined: the island decides the map";
        return false;
    }
    if ((out.Think || out.DragFrames) && !out.Autoplay) {
        // When both were given, the message names --think only; the same way of choosing serves
        // the --seconds and --screenshot test at the end.
        error = std::string(out.Think ? "--think" : "--drag-frames") +
                " sets the bot's pace: it works with --autoplay only";
        return false;
    }
    if (!out.Record.empty() && out.Games) {
        error = "--record cannot be combined with --games: it records one run";
        return false;
    }
    // Runs after the loop because it needs all outputs together. It sets `error` itself and may
    // query the file system.
    if (!OutputsApart(out, error)) return false;
    if (out.Jobs && !out.Games) {
        error = "--jobs works with --games only";
        return false;
    }
    if (out.Games && !out.Settings.empty()) {
        error = "--settings cannot be combined with --games: each game of a batch starts from fresh settings";
        return false;
    }
    // A time limit of 0 is refused too, since `Seconds` is an optional and counts as given
    // whatever its value.
    if (out.Games && (out.Seconds || !out.Screenshots.empty())) {
        error = std::string(out.Seconds ? "--seconds" : "--screenshot") +
                " cannot be combined with --games: each game runs to its end (at most 15 minutes)";
        return false;
    }
    return true;
}

}  // namespace

}  // namespace skerry_app
