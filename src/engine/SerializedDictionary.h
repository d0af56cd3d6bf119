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

namespace engine {

// One stored entry of a SerializedDictionary.
template <class TKey, class TValue>
struct SerializedDictionaryElement {
    TKey Key;
    TValue Value;

    SerializedDictionaryElement(TKey key, TValue value) : Key(std::move(key)), Value(std::move(value)) {}
};

namespace stored {

// Reads `j` into `out` as exactly a T. Returns the reason it cannot, or an empty string. Stricter than
// nlohmann's own conversion, which would quietly take 1.5, true or 1e10 as an int.
template <class T>
std::string Read(const nlohmann::json& j, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return "must be true or false";
        out = j.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        if (!j.is_number_integer()) return "must be a whole number";
        const std::string range = "must be a whole number from " +
                                  std::to_string(std::numeric_limits<T>::min()) + " to " +
                                  std::to_string(std::numeric_limits<T>::max());
        if (j.is_number_unsigned()) {
            auto v = j.get<uint64_t>();
            if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) return range;
        } else {
            auto v = j.get<int64_t>();
            if (v < static_cast<int64_t>(std::numeric_limits<T>::min())) return range;
            if (v > 0 && static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max()))
                return range;
        }
        out = j.get<T>();
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) return "must be a number";
        out = j.get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return "must be a string";
        out = j.get<std::string>();
    } else {
        try {
            out = j.get<T>();
        } catch (const nlohmann::json::exception& e) {
            return e.what();
        }
    }
    return {};
}

}  // namespace stored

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
        if (!list.is_array()) return "(list): must be a list of {\"Key\": ..., \"Value\": ...} elements";
        std::vector<Element> read;
        read.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            const nlohmann::json& item = list[i];
            const std::string where = "[" + std::to_string(i) + "]";
            if (!item.is_object()) return where + ": must be an object {\"Key\": ..., \"Value\": ...}";
            for (const char* field : {"Key", "Value"})
                if (!item.contains(field)) return where + ": has no \"" + field + "\"";
            TKey key{};
            TValue value{};
            if (std::string why = stored::Read(item["Key"], key); !why.empty()) return where + ".Key: " + why;
            if (std::string why = stored::Read(item["Value"], value); !why.empty())
                return where + ".Value: " + why;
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
