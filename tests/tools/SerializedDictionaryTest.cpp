// The dictionary stored as a list of key/value elements: duplicates, empty lists, later entries, and
// malformed stored lists.
#include <gtest/gtest.h>

#include <string>

#include "tools/SerializedDictionary.h"

using skerry::SerializedDictionary;

namespace {

using Dict = SerializedDictionary<std::string, int>;

nlohmann::json Element(const std::string& key, int value) {
    return {{"Key", key}, {"Value", value}};
}

TEST(SerializedDictionaryTest, ARepeatedKeyLoadsAsItsLastValueAndSavesOnce) {
    Dict d;
    ASSERT_EQ(d.Load(nlohmann::json::array({Element("a", 1), Element("b", 2), Element("a", 3)})), "");
    EXPECT_EQ(d, (Dict{{"a", 3}, {"b", 2}}));
    EXPECT_EQ(d.Elements().size(), 3u);  // the list keeps what was loaded until the next save

    nlohmann::json saved = d.Save();
    EXPECT_EQ(saved, nlohmann::json::array({Element("a", 3), Element("b", 2)}));
    EXPECT_EQ(d.Elements().size(), 2u);
}

TEST(SerializedDictionaryTest, AnEmptyListLoadsEmptyOverWhatWasThere) {
    Dict d{{"x", 5}, {"y", 6}};
    ASSERT_EQ(d.Load(nlohmann::json::array()), "");
    EXPECT_TRUE(d.empty());
    EXPECT_TRUE(d.Elements().empty());
}

TEST(SerializedDictionaryTest, AnEmptyDictionarySavesAnEmptyList) {
    Dict d;
    EXPECT_EQ(d.Save().dump(), "[]");
    // Also after it had entries and a save.
    d["a"] = 1;
    d.Save();
    d.clear();
    EXPECT_EQ(d.Save().dump(), "[]");
}

TEST(SerializedDictionaryTest, AnEntryAddedAfterALoadIsSaved) {
    Dict d;
    ASSERT_EQ(d.Load(nlohmann::json::array({Element("a", 1)})), "");
    d["b"] = 2;
    d.erase("a");
    EXPECT_EQ(d.Elements().size(), 1u);  // not kept in step with the dictionary
    EXPECT_EQ(d.Save(), nlohmann::json::array({Element("b", 2)}));
}

// GCC 12 misreads libstdc++'s inlined string copies here as overlapping (-Wrestrict false positive).
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
// Other key and value types, through the plain map interface; the saved order follows the keys, so a
// stored file does not change with the hash table's layout.
TEST(SerializedDictionaryTest, OtherTypesRoundTripInKeyOrder) {
    SerializedDictionary<int, std::string> d;
    for (int key : {30, -10, 20, 0}) d.emplace(key, "v" + std::to_string(key));
    nlohmann::json saved = d.Save();
    ASSERT_EQ(saved.size(), 4u);
    std::vector<int> keys;
    for (auto& e : saved) keys.push_back(e["Key"].get<int>());
    EXPECT_EQ(keys, (std::vector<int>{-10, 0, 20, 30}));

    SerializedDictionary<int, std::string> back;
    ASSERT_EQ(back.Load(nlohmann::json::parse(saved.dump())), "");
    EXPECT_EQ(back, d);
    const std::unordered_map<int, std::string>& plain = back;
    EXPECT_EQ(plain.at(20), "v20");
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TEST(SerializedDictionaryTest, AMalformedListIsRefusedByPlaceAndReasonAndChangesNothing) {
    struct Case {
        const char* stored;
        const char* message;
    };
    const Case cases[] = {
        {R"({"a": 1})", "(list): must be a list of {\"Key\": ..., \"Value\": ...} elements"},
        {R"(null)", "(list): must be a list"},
        {R"([1])", "[0]: must be an object"},
        {R"([{"Value": 1}])", "[0]: has no \"Key\""},
        {R"([{"Key": "a", "Value": 1}, {"Key": "b"}])", "[1]: has no \"Value\""},
        {R"([{"Key": 3, "Value": 1}])", "[0].Key: must be a string"},
        {R"([{"Key": "a", "Value": 1}, {"Key": "b", "Value": "x"}])", "[1].Value: must be a whole number"},
        {R"([{"Key": "a", "Value": 1.5}])", "[0].Value: must be a whole number"},
        {R"([{"Key": "a", "Value": true}])", "[0].Value: must be a whole number"},
        {R"([{"Key": "a", "Value": 2147483648}])",
         "[0].Value: must be a whole number from -2147483648 to 2147483647"},
        {R"([{"Key": "a", "Value": -2147483649}])", "[0].Value: must be a whole number from"},
    };
    for (const Case& c : cases) {
        Dict d;
        ASSERT_EQ(d.Load(nlohmann::json::array({Element("keep", 7)})), "");
        std::string why = d.Load(nlohmann::json::parse(c.stored));
        EXPECT_EQ(why.rfind(c.message, 0), 0u) << c.stored << " gave: " << why;
        EXPECT_EQ(d, (Dict{{"keep", 7}})) << c.stored;
        EXPECT_EQ(d.Elements().size(), 1u) << c.stored;
    }
    // The ends of the range and unknown fields are fine.
    Dict d;
    EXPECT_EQ(d.Load(nlohmann::json::parse(
                  R"([{"Key": "lo", "Value": -2147483648}, {"Key": "hi", "Value": 2147483647, "Note": 1}])")),
              "");
    EXPECT_EQ(d, (Dict{{"lo", INT32_MIN}, {"hi", INT32_MAX}}));
}

}  // namespace
