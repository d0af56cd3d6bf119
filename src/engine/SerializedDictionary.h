// A hash dictionary that is stored as a JSON list of {"Key": ..., "Value": ...} elements.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/DataReader.h"

namespace engine {

// One stored entry of a SerializedDictionary.
template <class TKey, class TValue>
struct SerializedDictionaryElement {
    TKey Key;
    TValue Value;

    SerializedDictionaryElement(TKey key, TValue value) : Key(std::move(key)), Value(std::move(value)) {}
};

// Everything std::unordered_map offers, plus a stored form: a list of elements that is rebuilt from the
// dictionary just before a save and turned back into the dictionary just after a load.
//
// The engine has no automatic save/load notification, so Save and Load are the one path: Save calls
// OnBeforeSerialize and writes the list; Load reads the list and calls OnAfterDeserialize. Between a
// load and the next save the list holds what was loaded, whatever the dictionary does meanwhile.
template <class TKey, class TValue>
class SerializedDictionary : public std::unordered_map<TKey, TValue> {
public:
    using Element = SerializedDictionaryElement<TKey, TValue>;
    using std::unordered_map<TKey, TValue>::unordered_map;

    // Just before a save: the list becomes one element per entry. Any order would do; sorting by key
    // (where keys have an order) keeps a stored file the same from run to run and build to build.
    void OnBeforeSerialize() {
        elements.clear();
        for (const auto& [key, value] : *this) elements.emplace_back(key, value);
        if constexpr (std::totally_ordered<TKey>)
            std::sort(elements.begin(), elements.end(),
                      [](const Element& a, const Element& b) { return a.Key < b.Key; });
    }

    // Just after a load: the dictionary holds exactly the list's keys; where a key is listed more than
    // once, the last one wins.
    void OnAfterDeserialize() {
        this->clear();
        for (const Element& e : elements) this->insert_or_assign(e.Key, e.Value);
    }

    // The stored list as it stands (after the last save or load).
    const std::vector<Element>& Elements() const { return elements; }

    // The stored form: [{"Key": ..., "Value": ...}, ...].
    nlohmann::json Save() {
        OnBeforeSerialize();
        nlohmann::json list = nlohmann::json::array();
        for (const Element& e : elements) list.push_back({{"Key", e.Key}, {"Value", e.Value}});
        return list;
    }

    // Reads a stored list. On a malformed one it returns "where: why" (for instance
    // `[2].Value: must be a whole number`) and leaves the dictionary and its list as they were;
    // otherwise it returns an empty string. Fields other than Key and Value are ignored, so a file
    // written by a later build with more to say still reads.
    std::string Load(const nlohmann::json& list) {
        std::string error;
        DataReader reader("", error, "(list)");
        DataField root = reader.Root(list);
        if (!root.IsArray()) {
            root.Fail("must be a list of {\"Key\": ..., \"Value\": ...} elements");
            return error;
        }
        std::vector<Element> read;
        read.reserve(root.Size());
        for (size_t i = 0; i < root.Size(); ++i) {
            DataField item = root[i];
            if (!item.IsObject()) {
                item.Fail("must be an object {\"Key\": ..., \"Value\": ...}");
                return error;
            }
            for (const char* field : {"Key", "Value"})
                if (!item[field].Exists()) {
                    item.Fail(std::string("has no \"") + field + "\"");
                    return error;
                }
            TKey key{};
            TValue value{};
            if (!item["Key"].Read(key) || !item["Value"].Read(value)) return error;
            read.emplace_back(std::move(key), std::move(value));
        }
        elements = std::move(read);
        OnAfterDeserialize();
        return {};
    }

private:
    std::vector<Element> elements;
};

}  // namespace engine
