// The field reader of data files: the paths it names, each type's refusals, ranges, and text that
// cannot be parsed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "engine/DataReader.h"

namespace {

using engine::DataField;
using engine::DataReader;
using nlohmann::json;

// What one read of `doc` leaves in the error ("" when it succeeds); the read's own answer must agree.
std::string ErrorOf(const json& doc, const std::function<bool(const DataField&)>& read) {
    std::string error;
    // The reader reports into this string by reference, so it has to outlive the reader and start
    // empty: an empty string is what counts as success below.
    DataReader reader("Things/Bad.json", error);
    const bool ok = read(reader.Root(doc));
    // The returned answer, the text and Ok() must tell the same story. A read that returned false
    // without a message, or true with one, fails here whichever case called it.
    EXPECT_EQ(ok, error.empty()) << error;
    EXPECT_EQ(ok, reader.Ok());
    return error;
}

// Builds the read of one field as a T. The value read is dropped, because these cases check
// acceptance and wording, not the result. The closure keeps the bare pointer, so `field` must
// outlive it, as the string literals passed here do.
template <class T>
std::function<bool(const DataField&)> ReadAs(const char* field) {
    return [field](const DataField& d) {
        T v{};
        return d[field].Read(v);
    };
}

TEST(DataReaderTest, EachTypeTakesExactlyItsOwnValues) {
    struct Case {
        const char* doc;
        std::function<bool(const DataField&)> read;
        const char* reason;  // "" when the value must be taken
    };
    // Whole numbers are refused in two ways. A value of the wrong kind gets the short reason, and
    // 3.0 counts as one because the JSON library stores a number written with a decimal point as
    // floating point. A whole number that does not fit gets the type's bounds: 2147483648 is one
    // past the largest int. For floats, 1e39 is beyond the largest float (about 3.4e38) while a
    // double takes even 1e300.
    const Case cases[] = {
        {R"({"v": 3})", ReadAs<int>("v"), ""},
        {R"({"v": -2147483648})", ReadAs<int>("v"), ""},
        {R"({"v": 2147483647})", ReadAs<int>("v"), ""},
        {R"({"v": 1.5})", ReadAs<int>("v"), "must be a whole number"},
        {R"({"v": 3.0})", ReadAs<int>("v"), "must be a whole number"},
        {R"({"v": true})", ReadAs<int>("v"), "must be a whole number"},
        {R"({"v": "3"})", ReadAs<int>("v"), "must be a whole number"},
        {R"({"v": 2147483648})", ReadAs<int>("v"), "must be a whole number from -2147483648 to 2147483647"},
        {R"({"v": -2147483649})", ReadAs<int>("v"), "must be a whole number from -2147483648 to 2147483647"},
        {R"({"v": 18446744073709551615})", ReadAs<uint64_t>("v"), ""},
        {R"({"v": -1})", ReadAs<uint64_t>("v"), "must be a whole number from 0 to 18446744073709551615"},
        {R"({"v": 9223372036854775808})", ReadAs<int64_t>("v"),
         "must be a whole number from -9223372036854775808 to 9223372036854775807"},
        {R"({"v": false})", ReadAs<bool>("v"), ""},
        {R"({"v": 1})", ReadAs<bool>("v"), "must be true or false"},
        {R"({"v": "true"})", ReadAs<bool>("v"), "must be true or false"},
        {R"({"v": ""})", ReadAs<std::string>("v"), ""},
        {R"({"v": 3})", ReadAs<std::string>("v"), "must be a string"},
        {R"({"v": 2})", ReadAs<float>("v"), ""},
        {R"({"v": 3e38})", ReadAs<float>("v"), ""},
        {R"({"v": 1e39})", ReadAs<float>("v"), "must be a finite number"},
        {R"({"v": -1e39})", ReadAs<float>("v"), "must be a finite number"},
        {R"({"v": 1e300})", ReadAs<double>("v"), ""},
        {R"({"v": "1"})", ReadAs<double>("v"), "must be a number"},
        {R"({"v": null})", ReadAs<double>("v"), "must be a number"},
        {R"({})", ReadAs<double>("v"), "missing"},
    };
    for (const Case& c : cases) {
        std::string error = ErrorOf(json::parse(c.doc), c.read);
        // The whole message is compared, so extra text after the reason fails as well. An empty
        // reason expects an empty error, with no file or field prefix.
        EXPECT_EQ(error, *c.reason ? "Things/Bad.json: v: " + std::string(c.reason) : "") << c.doc;
    }
}

// Numbers no parser produces, but a document built in code can hold.
TEST(DataReaderTest, NotANumberAndInfinityAreRefused) {
    // Comparisons with NaN are false, so a check that merely asked whether a value lies below one
    // bound or above another would let it through. That is why NaN stands beside infinity here.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        // The nested braces make an object: a list of pairs that each start with a string becomes
        // {"v": bad}, not an array.
        EXPECT_EQ(ErrorOf(json{{"v", bad}}, ReadAs<double>("v")),
                  "Things/Bad.json: v: must be a finite number");
        EXPECT_EQ(ErrorOf(json{{"v", bad}}, ReadAs<float>("v")),
                  "Things/Bad.json: v: must be a finite number");
    }
}

TEST(DataReaderTest, ThePathGrowsThroughObjectsAndLists) {
    // "frames" has four elements, and the one at index 3 is the object. Index 7 used below is
    // therefore past the end, and "pivot" holds one number where the read wants two.
    const json doc = json::parse(R"({"legend": {"B": {"difficulty": "hard"}},
                                     "frames": [0, 1, 2, {"pivot": [0.5]}]})");
    struct Case {
        std::function<bool(const DataField&)> read;
        const char* error;
    };
    const Case cases[] = {
        {[](const DataField& d) { return d.Fail("must be a JSON object"); },
         "Things/Bad.json: (file): must be a JSON object"},
        {[](const DataField& d) {
             int v = 0;
             return d["legend"]["B"]["difficulty"].Read(v);
         },
         "Things/Bad.json: legend.B.difficulty: must be a whole number"},
        {[](const DataField& d) {
             // The span's length sets how many elements the list must have. One element for two
             // places is refused with the caller's reason.
             float p[2];
             return d["frames"][3]["pivot"].ReadList(std::span<float>(p), "must be [px, py]");
         },
         "Things/Bad.json: frames[3].pivot: must be [px, py]"},
        // A field or element the file lacks still has its path.
        {[](const DataField& d) { return d["frames"][7]["pivot"].Fail("missing"); },
         "Things/Bad.json: frames[7].pivot: missing"},
        {[](const DataField& d) {
             // Neither "nothing" nor "here" exists. Stepping through the absent field reports no
             // fault by itself; the read at the end does, with the full path.
             std::string s;
             return d["nothing"]["here"].Read(s);
         },
         "Things/Bad.json: nothing.here: missing"},
        // The members of an object carry their own paths and keys.
        {[](const DataField& d) -> bool {
             // The return type is spelled out because Fail's result is not a plain bool, and a
             // lambda cannot deduce one type from two different returns.
             for (const DataField& m : d["legend"].Members())
                 if (m.Key() == "B") return m["difficulty"].Fail("too hard");
             return true;
         },
         "Things/Bad.json: legend.B.difficulty: too hard"},
        // A loader may spell a path its own way; the fields under it follow.
        {[](const DataField& d) {
             // Named replaces the whole path so far, not just its last step: legend.B becomes
             // legend "B", and .difficulty is then added to it.
             int v = 0;
             return d["legend"]["B"].Named("legend \"B\"")["difficulty"].Read(v);
         },
         "Things/Bad.json: legend \"B\".difficulty: must be a whole number"},
        {[](const DataField& d) { return d.OnlyFields({"legend"}); },
         "Things/Bad.json: frames: unknown field"},
        {[](const DataField& d) { return d["legend"]["B"].OnlyFields({"difficulty"}); }, ""},
        // Only the first fault is kept.
        {[](const DataField& d) {
             // The first refusal's result is dropped on purpose. The second still answers false,
             // but the text stays that of "frames".
             d["frames"].Fail("first");
             return d["legend"].Fail("second");
         },
         "Things/Bad.json: frames: first"},
    };
    // One document serves all the cases, but ErrorOf makes a new reader for each. With a shared
    // reader the first fault would hide those of the later cases.
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(doc, c.read), c.error);
}

TEST(DataReaderTest, ReaderWithoutAFileNamesOnlyTheField) {
    std::string error;
    // An empty file name drops the "file: " prefix, and the third argument takes the place of
    // "(file)" as the name of the root.
    DataReader reader("", error, "(list)");
    const json doc = json::array({1});
    reader.Root(doc).Fail("must be a list");
    EXPECT_EQ(error, "(list): must be a list");
}

TEST(DataReaderTest, RangesIncludeTheirEndsAndNameThemOrTheLoadersReason) {
    struct Case {
        const char* value;
        std::function<bool(const DataField&)> read;
        const char* reason;
    };
    auto percent = [](const DataField& f) {
        int v = 0;
        return f.Read(v, 0, 100);
    };
    // The first text answers a value of the wrong kind, the second a whole number outside the
    // range: "5" in quotes gets the first, 1000 the second.
    auto coins = [](const DataField& f) {
        int v = 0;
        return f.Read(v, 0, 999, "must be a whole number of coins", "must be 0 to 999 coins");
    };
    auto unit = [](const DataField& f) {
        float v = 0;
        return f.Read(v, 0.0f, 1.0f);
    };
    // The same pair of reasons for a list. 1e38 fits a float but lies outside -100 to 100, so it
    // gets the range text; 1e39 fits no float and gets the first text, as does a list of two.
    auto position = [](const DataField& f) {
        float p[3] = {};
        return f.ReadList(std::span<float>(p), -100.0f, 100.0f, "must be [x, y, z]",
                          "must be [x, y, z], each from -100 to 100");
    };
    const Case cases[] = {
        {"0", percent, ""},
        {"100", percent, ""},
        {"101", percent, "must be a whole number from 0 to 100"},
        {"-1", percent, "must be a whole number from 0 to 100"},
        {"50.5", percent, "must be a whole number"},
        {"1000", coins, "must be 0 to 999 coins"},
        // Too large for an int is still out of the range, not of the wrong kind.
        {"1000000000000", coins, "must be 0 to 999 coins"},
        {"18446744073709551615", coins, "must be 0 to 999 coins"},
        {"\"5\"", coins, "must be a whole number of coins"},
        {"1", unit, ""},
        {"1.5", unit, "must be a number from 0 to 1"},
        {"1e39", unit, "must be a finite number"},
        {"[0, -100, 100]", position, ""},
        {"[0, 100.5, 0]", position, "must be [x, y, z], each from -100 to 100"},
        {"[1e38, 0, 0]", position, "must be [x, y, z], each from -100 to 100"},
        {"[1e39, 0, 0]", position, "must be [x, y, z]"},
        {"[0, 0]", position, "must be [x, y, z]"},
    };
    for (const Case& c : cases) {
        // Puts the value's text into a document, so 101 becomes {"v": 101} and goes through the
        // parser as it would from a file.
        const json doc = json::parse(std::string(R"({"v": )") + c.value + "}");
        std::string error = ErrorOf(doc, [&](const DataField& d) { return c.read(d["v"]); });
        EXPECT_EQ(error, *c.reason ? "Things/Bad.json: v: " + std::string(c.reason) : "") << c.value;
    }
}

TEST(DataReaderTest, OptionalFieldsKeepTheirDefaultAndFailedReadsChangeNothing) {
    const json doc = json::parse(R"({"big": 4294967296, "pair": [1, "x"], "name": ""})");
    std::string error;
    // One reader serves the whole test, so the check of `error` at the end depends on the order of
    // the reads.
    DataReader reader("f.json", error);
    const DataField d = reader.Root(doc);
    int v = 7;
    EXPECT_TRUE(d["absent"].ReadOptional(v));
    // The default 7 lies outside 0 to 5 and still passes: the range applies to a value in the
    // file, not to the default of an absent field.
    EXPECT_TRUE(d["absent"].ReadOptional(v, 0, 5));
    EXPECT_EQ(v, 7);
    // 4294967296 is 2 to the power 32, which would become 0 if cut to 32 bits. Being present, the
    // field is checked although it is optional.
    EXPECT_FALSE(d["big"].ReadOptional(v));
    EXPECT_EQ(v, 7);
    float pair[2] = {3, 4};
    // The first element, 1, is good and the second is a string. pair[0] must still be 3
    // afterwards, so a list may not be stored element by element while it is being checked.
    EXPECT_FALSE(d["pair"].ReadList(std::span<float>(pair), "must be [a, b]"));
    EXPECT_EQ(pair[0], 3);
    std::string name = "kept";
    EXPECT_FALSE(d["name"].ReadName(name));
    EXPECT_EQ(name, "kept");
    // Three reads have failed by now, and the text is still that of the first, "big".
    EXPECT_EQ(error, "f.json: big: must be a whole number from -2147483648 to 2147483647");
}

TEST(DataReaderTest, NamesMustBeNonEmptyStrings) {
    struct Case {
        const char* doc;
        const char* why;
        const char* error;
    };
    // With an empty `why`, a missing name and an unusable one get different reasons. A given `why`
    // replaces both.
    const Case cases[] = {
        {R"({"n": "Single"})", "", ""},
        {R"({"n": ""})", "", "n: must be a non-empty string"},
        {R"({"n": 3})", "", "n: must be a non-empty string"},
        {R"({})", "", "n: missing"},
        {R"({})", "must be the name of a piece", "n: must be the name of a piece"},
        {R"({"n": ""})", "must be the name of a piece", "n: must be the name of a piece"},
    };
    for (const Case& c : cases) {
        std::string error;
        DataReader reader("", error);
        std::string out;
        const json doc = json::parse(c.doc);
        reader.Root(doc)["n"].ReadName(out, c.why);
        EXPECT_EQ(error, c.error) << c.doc;
        // One case expects success, which is why the name can be written out here. A new good case
        // with another name needs its own expected value.
        if (!*c.error) {
            EXPECT_EQ(out, "Single");
        }
    }
}

TEST(DataReaderTest, ARefusalIsFalseAndANullAsset) {
    std::string error;
    DataReader reader("f.json", error);
    const json doc = json::object();
    // The declared return type makes Fail's result convert to a null pointer, so a loader can
    // refuse and return in one statement. The same call below converts to false.
    auto asset = [&]() -> std::shared_ptr<int> { return reader.Root(doc).Fail("no"); };
    EXPECT_EQ(asset(), nullptr);
    auto check = [&]() -> bool { return reader.Root(doc).Fail("no"); };
    EXPECT_FALSE(check());
}

TEST(DataReaderTest, TextThatCannotBeParsedIsRefusedWithoutAnException) {
    struct Case {
        const char* text;
        const char* why;  // what follows the file's name
    };
    const Case cases[] = {
        {"{\"a\": 1}", ""},
        {"{\n  \"a\": ]\n}", ":2:8: not valid JSON"},
        {"", ":1:1: not valid JSON"},
        {"[1e400]", ": not valid JSON ("},
        {"{\"a\": -1e400}", ": not valid JSON ("},
        // One key twice in one object would quietly keep the last; equal keys in different objects are
        // fine, at any depth.
        {"{\"a\": 1, \"b\": 2, \"a\": 3}", ": repeated key \"a\" in one object"},
        {"[{\"x\": {\"k\": 1, \"k\": 1}}]", ": repeated key \"k\" in one object"},
        {"{\"a\": {\"a\": {\"a\": 1}}, \"b\": [{\"a\": 1}, {\"a\": 2}], \"c\": {\"b\": 1}}", ""},
        {"{\"a\": {\"x\": 1}, \"b\": 1, \"b\": 2}", ": repeated key \"b\" in one object"},
        {"{\"a\": {\"x\": 1}, \"x\": 2, \"b\": [{\"y\": 1}], \"y\": 3}", ""},
    };
    for (const Case& c : cases) {
        std::string why;
        json doc;
        // The document is declared outside the macro so that it can be examined after the
        // assignment.
        ASSERT_NO_THROW(doc = engine::ParseJsonText(c.text, why)) << c.text;
        EXPECT_EQ(doc.is_discarded(), *c.why != '\0') << c.text;
        // rfind from position 0 asks whether the text starts with c.why, leaving the parser's own
        // details free. An empty c.why matches anything, so good texts need the separate check
        // below.
        EXPECT_EQ(why.rfind(c.why, 0), 0u) << c.text << " gave " << why;
        if (!*c.why) {
            EXPECT_EQ(why, "");
        }
    }
}

// A data file read through the reader names itself and the repeated key.
TEST(DataReaderTest, ARepeatedKeyIsRefusedNamingTheFileAndTheKey) {
    std::string error;
    DataReader reader("Map/Map.json", error);
    // The result is not used; the refusal is read from Ok() and the error text.
    reader.ParseObject("{\"rows\": 9, \"columns\": 6, \"rows\": 8}");
    EXPECT_FALSE(reader.Ok());
    EXPECT_EQ(error.rfind("Map/Map.json: repeated key \"rows\" in one object", 0), 0u) << error;
}

// Every loader that parses through the reader names where the parser stopped, as the effects, models
// and atlases do: the file, then line and column; a document that is no object names the field.
TEST(DataReaderTest, ParseObjectGivesTheLineAndColumnOfBadText) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The first three texts fail in the parser. The last one parses, and is refused afterwards
    // because its root is a list.
    const Case cases[] = {
        {"{\n  \"a\": ]\n}", "Map/Bad.json:2:8: not valid JSON"},
        {"", "Map/Bad.json:1:1: not valid JSON"},
        {"[1e400]", "Map/Bad.json: not valid JSON ("},
        {"[1]", "Map/Bad.json: (file): must be a JSON object"},
    };
    for (const Case& c : cases) {
        // A fresh string and reader for each text, since a reader keeps its first fault.
        std::string error;
        engine::DataReader reader("Map/Bad.json", error);
        reader.ParseObject(c.text);
        EXPECT_FALSE(reader.Ok()) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
    }
}

}  // namespace
