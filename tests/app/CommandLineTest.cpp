// The command line: numbers read whole and in range, both value forms, screenshots, help and refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "support/EngineFixture.h"

using skerry_app::CommandLine;

namespace {

// Runs lists of words through the real ParseCommandLine and checks the options it fills in, or the
// message it refuses them with. Parse builds the argument array a program would be started with,
// so a test writes only what follows the program's name. Most tests are tables: each row is one
// command line with the text its refusal must hold, and a loop parses it into fresh options.
// Accepted lines have their fields compared, and for the bot's pace the result goes on through
// BotPaceOf. No state is shared between tests.
bool Parse(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
    std::vector<const char*> argv{"skerry"};
    // The array borrows each string's own characters, so `args` must outlive the call and must not
    // change during it. A temporary list written in the call lives until the end of the full
    // expression, which is long enough.
    for (const auto& a : args) argv.push_back(a.c_str());
    // Unlike the array main receives, this one has no null pointer after its last word, so the
    // count is the only mark of its end. It includes the program's name: an empty list still gives
    // a count of 1.
    return skerry_app::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), out, error);
}

TEST(CommandLineTest, ReadsValuesInBothFormsAndKeepsScreenshotsInOrder) {
    CommandLine c;
    std::string error;
    // The seed is the largest 64-bit unsigned value, so a parser going through a double or a
    // signed integer would lose it. Both value forms are mixed on one line, to show that a
    // separate value is consumed along with its option and not taken for the next one.
    ASSERT_TRUE(Parse({"--headless", "--seed", "18446744073709551615", "--seconds=2.5", "--screenshot",
                       "3:b.PNG", "--screenshot=0.25:shots/a:1.png", "--out", "r.json", "--script=s.json",
                       "--assets", "dir", "--record=rec.json"},
                      c, error))
        << error;
    EXPECT_TRUE(c.Headless);
    EXPECT_EQ(c.Seed, UINT64_MAX);
    // Exact comparison works here because 2.5, like the 3.0 and 0.25 below, has an exact binary
    // form.
    EXPECT_EQ(c.Seconds, 2.5);
    // An assertion rather than an expectation: the lines below index the list, which must not
    // happen if it came back shorter.
    ASSERT_EQ(c.Screenshots.size(), 2u);
    EXPECT_EQ(c.Screenshots[0].At, 3.0);
    EXPECT_EQ(c.Screenshots[0].File, "b.PNG");
    EXPECT_EQ(c.Screenshots[1].At, 0.25);
    EXPECT_EQ(c.Screenshots[1].File, "shots/a:1.png");  // only the first colon parts time from file
    EXPECT_EQ(c.Out, "r.json");
    EXPECT_EQ(c.Script, "s.json");
    EXPECT_EQ(c.Assets, "dir");
    EXPECT_EQ(c.Record, "rec.json");

    // A fresh object, since the first one already holds values. Seed and Seconds are optionals, so
    // an option left out can be told apart from one given as 0.
    CommandLine none;
    ASSERT_TRUE(Parse({}, none, error)) << error;
    EXPECT_FALSE(none.Headless);
    EXPECT_FALSE(none.Seed.has_value());
    EXPECT_FALSE(none.Seconds.has_value());
}

// Every refusal names the option and why; nothing after the number may be left over.
TEST(CommandLineTest, RefusesBadValuesNamingTheOptionAndWhy) {
    // `says` is a piece of the message, not the whole: some rows spell out the range, others stop
    // at the part that matters. A missing value (`--seed`) and an empty one (`--seed=`) get
    // different words. Limits are tried from just outside: 18446744073709551616 is one more than
    // 64 bits can hold, and 1e400 is beyond a double.
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--seed", "-1"}, "--seed: \"-1\" is not a whole number >= 0"},
        {{"--seed", "3x"}, "--seed: \"3x\" is not a whole number >= 0"},
        {{"--seed", "18446744073709551616"}, "--seed: \"18446744073709551616\" is not a whole number"},
        {{"--seed="}, "--seed: \"\" is not a whole number"},
        {{"--seed"}, "--seed needs a whole number"},
        {{"--seconds", "-0.5"}, "--seconds: \"-0.5\" is not a number of seconds from 0 to 86400 (a day)"},
        {{"--seconds", "nan"}, "--seconds: \"nan\" is not a number of seconds"},
        {{"--seconds", "1e400"}, "--seconds: \"1e400\" is not a number of seconds"},
        {{"--seconds", "2s"}, "--seconds: \"2s\" is not a number of seconds"},
        {{"--out"}, "--out needs a file"},
        {{"--record"}, "--record needs a file"},
        {{"--record="}, "--record: needs a file name, not an empty one"},
        {{"--record", "game.json", "--out", "game.json"},
         "--record and --out name the same file (\"game.json\"): give each its own"},
        {{"--out", ""}, "--out: needs a file name (or \"-\" for standard output), not an empty one"},
        {{"--out="}, "--out: needs a file name"},
        {{"--headless", "--autoplay", "--games", "3", "--record", "game.json"},
         "--record cannot be combined with --games: it records one run"},
        {{"--screenshot", "shot.png"}, "--screenshot: \"shot.png\" must be TIME:FILE.png"},
        {{"--screenshot", "1:shot.jpg"}, "--screenshot: \"shot.jpg\" must be a file name ending in .png"},
        {{"--screenshot", "1:.png"}, "--screenshot: \".png\" must be a file name ending in .png"},
        {{"--headless", "-x"}, "unknown option \"-x\" (see --help)"},
        {{"--headless=yes"}, "--headless takes no value (\"yes\" given)"},
        {{"--autoplay="}, "--autoplay takes no value"},
    };
    for (const Case& c : cases) {
        // Options and message start anew for every row, so text left by an earlier refusal cannot
        // satisfy a later search.
        CommandLine options;
        std::string error;
        EXPECT_FALSE(Parse(c.args, options, error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << "wanted: " << c.says << "\ngot: " << error;
    }
}

// Every number on the line has one grammar: plain decimal digits, and for seconds an optional fraction.
// What strtod or from_chars would read some other way (hex, leading spaces, an exponent, a sign) is
// refused the same way everywhere, and the message says how to write it.
TEST(CommandLineTest, NumbersShareOnePlainDecimalGrammar) {
    // The two endings that tell how to write a number. They begin with a comma because they follow
    // the range directly: for `--seconds 0x10` the wanted text runs "... from 0 to 86400 (a day),
    // written as decimal digits with ...". Only some rows add an ending; the others check just the
    // start of the same sentence.
    const std::string whole = ", written as decimal digits only (for example 42)";
    const std::string seconds =
        ", written as decimal digits with an optional fraction (for example 2 or 1.5)";
    // Rows for --think, --drag-frames, --games and --jobs bring along the options they depend on,
    // so that the spelling of the number is what gets the line refused. Under strtod, 0x10 would
    // read as 16 and " 5" as 5, which is why these must fail before any such reading counts.
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } bads[] = {
        {{"--seconds", "0x10"},
         "--seconds: \"0x10\" is not a number of seconds from 0 to 86400 (a day)" + seconds},
        {{"--seconds", " 5"}, "--seconds: \" 5\" is not a number of seconds"},
        {{"--seconds", "5 "}, "--seconds: \"5 \" is not a number of seconds"},
        {{"--seconds", "1e3"}, "--seconds: \"1e3\" is not a number of seconds"},
        {{"--seconds", "+5"}, "--seconds: \"+5\" is not a number of seconds"},
        {{"--seconds", ".5"}, "--seconds: \".5\" is not a number of seconds"},
        {{"--seconds", "5."}, "--seconds: \"5.\" is not a number of seconds"},
        {{"--seconds", "1.2.3"}, "--seconds: \"1.2.3\" is not a number of seconds"},
        {{"--seconds", "inf"}, "--seconds: \"inf\" is not a number of seconds"},
        {{"--screenshot", "0x1:a.png"}, "--screenshot: \"0x1\" is not a number of seconds"},
        {{"--screenshot", " 1:a.png"}, "--screenshot: \" 1\" is not a number of seconds"},
        {{"--autoplay", "--think", "1e1"},
         "--think: \"1e1\" is not a number of seconds from 0 to 60" + seconds},
        {{"--seed", "1e3"}, "--seed: \"1e3\" is not a whole number >= 0" + whole},
        {{"--seed", " 1"}, "--seed: \" 1\" is not a whole number"},
        {{"--seed", "+1"}, "--seed: \"+1\" is not a whole number"},
        {{"--seed", "0x10"}, "--seed: \"0x10\" is not a whole number"},
        {{"--island", "+2"}, "--island: \"+2\" is not a whole number from 1 to 1000" + whole},
        {{"--autoplay", "--drag-frames", " 8"}, "--drag-frames: \" 8\" is not a whole number of frames"},
        {{"--headless", "--autoplay", "--games", "1e2"}, "--games: \"1e2\" is not a whole number from 1 to"},
        {{"--headless", "--autoplay", "--games", "2", "--jobs", "0x2"},
         "--jobs: \"0x2\" is not a whole number"},
    };
    for (const Case& c : bads) {
        CommandLine options;
        std::string error;
        EXPECT_FALSE(Parse(c.args, options, error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << "wanted: " << c.says << "\ngot: " << error;
    }
    // The accepting side of the grammar: extra zeros in front or at the end change nothing, so 007
    // is 7 and 0010.50 is 10.5, and a screenshot at time 0 is within range.
    CommandLine c;
    std::string error;
    ASSERT_TRUE(Parse({"--seed", "007", "--seconds", "0010.50", "--screenshot", "0:a.png"}, c, error))
        << error;
    EXPECT_EQ(c.Seed, 7u);
    EXPECT_EQ(c.Seconds, 10.5);
    EXPECT_EQ(c.Screenshots.at(0).At, 0.0);
}

// A second copy of an option with a value would quietly win over the first; only --screenshot is meant
// to repeat. A flag said twice says the same thing and is taken.
TEST(CommandLineTest, RefusesAnOptionWithAValueGivenTwice) {
    // What counts is the option's name, not its value or form: `--seed=1 --seed 1` is refused
    // although both copies agree and are written differently. The --jobs row repeats it on an
    // otherwise complete batch line.
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--seed", "1", "--seed", "2"}, "--seed is given more than once: give it once"},
        {{"--seed=1", "--seed", "1"}, "--seed is given more than once"},
        {{"--headless", "--seconds", "1", "--seconds=2"}, "--seconds is given more than once"},
        {{"--out", "a.json", "--out", "b.json"}, "--out is given more than once"},
        {{"--map", "Map/Map", "--map=Map/Map"}, "--map is given more than once"},
        {{"--headless", "--autoplay", "--games", "2", "--jobs", "1", "--jobs", "2"},
         "--jobs is given more than once"},
    };
    for (const Case& c : cases) {
        CommandLine options;
        std::string error;
        EXPECT_FALSE(Parse(c.args, options, error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << "wanted: " << c.says << "\ngot: " << error;
    }
    // Two of the pictures share the time 1 but go to different files, so neither the repeated
    // option nor the equal time is a reason to refuse. All three must be kept.
    CommandLine taken;
    std::string error;
    ASSERT_TRUE(Parse({"--screenshot", "1:a.png", "--headless", "--screenshot", "1:c.png", "--headless",
                       "--screenshot=2:b.png", "--fullscreen", "--fullscreen"},
                      taken, error))
        << error;
    EXPECT_EQ(taken.Screenshots.size(), 3u);
    EXPECT_TRUE(taken.Headless);
}

// --think and --drag-frames set the bot's pace: read whole and in range, with --autoplay only; what
// they leave out is a person's pace in a window and full speed headless.
TEST(CommandLineTest, TheBotsPaceIsReadInRangeWithAutoplayOnly) {
    // Each half of the pace falls back on its own. With neither given, a window has 1.0 second and
    // 30 frames, a headless run 0 and 8; `--think=1.5 --headless` changes the first and keeps 8.
    // `--think 0` in a window must give 0, not 1.0, so a given zero has to differ from an option
    // left out. The values 60, 1 and 600 sit on the limits.
    struct Good {
        std::vector<std::string> args;
        double think;  // the pace BotPaceOf gives
        int dragFrames;
    } goods[] = {
        {{"--autoplay"}, 1.0, 30},
        {{"--autoplay", "--headless"}, 0, 8},
        {{"--autoplay", "--think", "0"}, 0, 30},
        {{"--autoplay", "--think=1.5", "--headless"}, 1.5, 8},
        {{"--autoplay", "--think", "60"}, 60, 30},
        {{"--autoplay", "--drag-frames", "1"}, 1.0, 1},
        {{"--autoplay", "--headless", "--drag-frames=600", "--think", "0.25"}, 0.25, 600},
        {{"--headless", "--autoplay", "--games", "4", "--think", "1.5", "--drag-frames", "45"}, 1.5, 45},
    };
    for (const Good& g : goods) {
        CommandLine c;
        std::string error;
        std::string line;
        // The words are joined back into one line for the failure messages, as these rows have no
        // text of their own to tell them apart.
        for (const auto& a : g.args) line += a + " ";
        ASSERT_TRUE(Parse(g.args, c, error)) << line << error;
        // The parsed options hold only what was asked for; BotPaceOf fills in the rest from
        // whether the run is headless.
        skerry_app::BotPace pace = skerry_app::BotPaceOf(c);
        EXPECT_EQ(pace.ThinkSeconds, g.think) << line;
        EXPECT_EQ(pace.DragFrames, g.dragFrames) << line;
    }
    // 60.5, 0 and 601 lie just past the limits that the accepted rows reach. The last two rows
    // have well-formed values and lack only --autoplay, so their refusal comes from the
    // combination and not from the number.
    struct Bad {
        std::vector<std::string> args;
        std::string says;
    } bads[] = {
        {{"--autoplay", "--think", "-0.5"}, "--think: \"-0.5\" is not a number of seconds from 0 to 60"},
        {{"--autoplay", "--think", "60.5"}, "--think: \"60.5\" is not a number of seconds from 0 to 60"},
        {{"--autoplay", "--think", "nan"}, "--think: \"nan\" is not a number of seconds"},
        {{"--autoplay", "--think", "inf"}, "--think: \"inf\" is not a number of seconds"},
        {{"--autoplay", "--think", "1s"}, "--think: \"1s\" is not a number of seconds"},
        {{"--autoplay", "--think="}, "--think: \"\" is not a number of seconds"},
        {{"--autoplay", "--think"}, "--think needs a number of seconds"},
        {{"--autoplay", "--drag-frames", "0"},
         "--drag-frames: \"0\" is not a whole number of frames from 1 to 600"},
        {{"--autoplay", "--drag-frames", "601"}, "--drag-frames: \"601\" is not a whole number of frames"},
        {{"--autoplay", "--drag-frames", "1.5"}, "--drag-frames: \"1.5\" is not a whole number of frames"},
        {{"--autoplay", "--drag-frames", "-3"}, "--drag-frames: \"-3\" is not a whole number of frames"},
        {{"--autoplay", "--drag-frames"}, "--drag-frames needs a whole number of frames"},
        {{"--headless", "--think", "1"}, "--think sets the bot's pace: it works with --autoplay only"},
        {{"--drag-frames", "30"}, "--drag-frames sets the bot's pace: it works with --autoplay only"},
    };
    for (const Bad& b : bads) {
        CommandLine options;
        std::string error;
        EXPECT_FALSE(Parse(b.args, options, error)) << b.says;
        EXPECT_NE(error.find(b.says), std::string::npos) << "wanted: " << b.says << "\ngot: " << error;
    }
}

// Help and version answer whatever else is on the line: a player asking for help gets it.
TEST(CommandLineTest, HelpAndVersionSkipTheCombinationChecks) {
    // The asking word stands last, after options whose values are well formed, so only the way
    // they combine could be held against the line.
    for (const char* ask : {"--help", "-h", "--version"}) {
        CommandLine c;
        std::string error;
        EXPECT_TRUE(Parse({"--autoplay", "--script", "s.json", "--jobs", "2", ask}, c, error))
            << ask << error;
        EXPECT_TRUE(c.Help || c.Version) << ask;
    }
    // A wrong value before the help is still a wrong value.
    CommandLine c;
    std::string error;
    EXPECT_FALSE(Parse({"--seed", "x", "--help"}, c, error));
}

// An option the parser takes and the help leaves out is one a player never finds.
TEST(CommandLineTest, HelpListsEveryOption) {
    const std::string help = skerry_app::HelpText();
    // The options with a value are searched for together with its placeholder, so the help has to
    // show `--seed N` in just that form; a passing mention of `--seed` is not enough.
    for (const char* option :
         {"--headless", "--seed N", "--seconds S", "--script FILE", "--out FILE", "--record FILE",
          "--assets DIR", "--screenshot T:FILE", "--autoplay", "--games N", "--jobs N", "--map MAP",
          "--settings FILE", "--think S", "--drag-frames N", "--help", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

// The report, the recording and the pictures each need a place of their own: one written over another,
// or two interleaved on standard output, is a bad command line. Names are compared as the files they
// reach (./x and x, a link and its target); one character device (the null device) may take several.
TEST(CommandLineTest, OutputsThatWouldLandInOnePlaceAreRefused) {
    namespace fs = std::filesystem;
    // A real folder is needed because links can only be followed on disk. Its path goes in front
    // of most names below, which keeps the rows away from files in the current folder.
    skerry_test::TempDir dir;
    const std::string d = dir.Path().string();
    std::ofstream(dir.Path() / "kept.png") << "x";
    // The target is relative, so it is resolved from the link's own folder and reaches the
    // kept.png made just above. Both must exist before the table is parsed.
    fs::create_symlink("kept.png", dir.Path() / "link.png");
    // The names meet in different ways: by equal spelling, through `./`, through `new/..` where
    // `new` was never made, and through the link. The last three rows are accepted: standard
    // output beside two separate files, two distinct pictures, and the null device named three
    // times. The `-` and `/dev/null` rows also show that the .png ending is not demanded of those
    // two.
    struct Case {
        std::vector<std::string> args;
        std::string says;  // empty: accepted
    } cases[] = {
        {{"--out", d + "/x.png", "--screenshot", "1:" + d + "/x.png"},
         "--out and --screenshot name the same file (\"" + d + "/x.png\"): give each its own"},
        {{"--out", "-", "--screenshot", "1:-"},
         "--out and --screenshot name the same file (\"-\"): give each its own"},
        {{"--record", d + "/r.png", "--screenshot", "1:" + d + "/r.png"},
         "--record and --screenshot name the same file"},
        {{"--screenshot", "1:" + d + "/a.png", "--screenshot", "2:" + d + "/./a.png"},
         "two --screenshot options name the same file (\"" + d + "/a.png\" and \"" + d + "/./a.png\")"},
        {{"--out", d + "/new/../r.json", "--record", d + "/r.json"}, "--record and --out name the same file"},
        // Relative names of files that are not there yet, in the current folder.
        {{"--out", "not-there.png", "--screenshot", "1:./not-there.png"},
         "--out and --screenshot name the same file"},
        {{"--out", d + "/link.png", "--screenshot", "1:" + d + "/kept.png"},
         "--out and --screenshot name the same file"},
        {{"--out", "-", "--screenshot", "1:" + d + "/a.png", "--record", d + "/r.json"}, ""},
        {{"--screenshot", "1:" + d + "/a.png", "--screenshot", "2:" + d + "/b.png"}, ""},
        {{"--out", "/dev/null", "--screenshot", "1:/dev/null", "--record", "/dev/null"}, ""},
    };
    for (const Case& c : cases) {
        CommandLine options;
        std::string error;
        // One check serves both kinds of row: success is expected exactly when `says` is empty.
        EXPECT_EQ(Parse(c.args, options, error), c.says.empty()) << c.args[1] << ": " << error;
        // Searching backwards from position 0 can match only at the very start, so the message
        // must begin with `says`; the other tables accept it anywhere. An empty `says` matches
        // every message, which leaves accepted rows to the check above.
        EXPECT_EQ(error.rfind(c.says, 0), 0u) << "wanted: " << c.says << "\ngot: " << error;
    }
}

}  // namespace
