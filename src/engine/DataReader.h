// Reading fields of a JSON data file strictly, with the path of each field for "FILE: FIELD: REASON".
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// Parses JSON text without ever throwing (a number beyond double range, 1e400, is refused like any
// other fault). On failure returns a discarded value and sets `why` to what follows the file's name in
// a message: ":LINE:COLUMN: not valid JSON" or, for text the library refuses once read,
// ": not valid JSON (its reason)"; an object holding one key twice is refused too, with
// ": repeated key \"KEY\" in one object (...)".
nlohmann::json ParseJsonText(const std::string& text, std::string& why);

// Reads `j` into `out` as exactly a T: no 1.5 or true as an int, no 1e10 as an int32, no NaN, infinity
// or out-of-range double as a float. Returns the reason it cannot ("must be a whole number", "must be a
// whole number from -2147483648 to 2147483647", ...), or an empty string.
template <class T>
std::string ReadJsonValue(const nlohmann::json& j, T& out);

// A refusal: false as a bool and null as any shared pointer, so a loader can `return field.Fail(...)`
// from a function returning either.
struct DataRefusal {
    operator bool() const { return false; }
    template <class T>
    operator std::shared_ptr<T>() const {
        return nullptr;
    }
};

class DataField;

// One reading of one data file. Keeps only the first fault, as "FILE: FIELD: REASON" in `error` (or
// "FIELD: REASON" when `file` is empty); a fault at the top of the document names its field
// `rootName`, "(file)" unless told. The reader and `error` must outlive every field taken from it.
class DataReader {
public:
    DataReader(std::string file, std::string& error, std::string rootName = "(file)");

    // The document itself; its path is empty.
    DataField Root(const nlohmann::json& doc);
    // Parses `text` into a document the reader keeps and returns its root; text that is not valid JSON
    // or not an object is refused ("FILE:LINE:COLUMN: not valid JSON" as ParseJsonText says it, "FILE:
    // (file): must be a JSON object"): check Ok() before reading.
    DataField ParseObject(const std::string& text);
    // Records `field: reason` unless a fault was recorded before.
    DataRefusal Fail(const std::string& field, const std::string& reason);
    bool Ok() const { return _ok; }
    const std::string& RootName() const { return _rootName; }

private:
    std::string _file;
    std::string& _error;
    std::string _rootName;
    nlohmann::json _parsed;  // the document of ParseObject
    bool _ok = true;
};

// A field of a data file: its value (none when the file lacks it) and the path that names it in
// messages. Cheap to copy; it points into the document and the reader, which must outlive it.
class DataField {
public:
    DataField(DataReader& reader, const nlohmann::json* value, std::string path, std::string key = {});

    // "a.b" of an object's field, "a[3]" of a list's element. A field the file lacks reads as missing.
    DataField operator[](const std::string& key) const;
    DataField operator[](size_t index) const;
    // The same value under a path spelled another way (`legend "B"`, `rows[0] (row 8)`).
    DataField Named(std::string path) const;
    // The fields of an object in the file's key order (nothing when this is not an object).
    std::vector<DataField> Members() const;

    const std::string& Path() const { return _path; }
    // The name of this field in its object (the last part of the path), or empty.
    const std::string& Key() const { return _key; }
    // The value; null when the file has no such field.
    const nlohmann::json& Json() const;
    bool Exists() const { return _value != nullptr; }
    bool IsObject() const { return _value && _value->is_object(); }
    bool IsArray() const { return _value && _value->is_array(); }
    bool IsString() const { return _value && _value->is_string(); }
    // Elements of a list or fields of an object; 0 for anything else.
    size_t Size() const { return _value && (_value->is_array() || _value->is_object()) ? _value->size() : 0; }

    // Records "PATH: reason" (the reader's root name when the path is empty).
    DataRefusal Fail(const std::string& reason) const;
    // Refuses the first field of this object not in `known` as "PATH.KEY: why".
    bool OnlyFields(std::initializer_list<const char*> known, const std::string& why = "unknown field") const;

    // Reads the value into `out` as exactly a T (see ReadJsonValue). A missing field is refused as
    // "missing"; a wrong one with `why`, or the default reason when `why` is empty. `out` changes only
    // when the read succeeds.
    template <class T>
    bool Read(T& out, const std::string& why = {}) const {
        if (!_value) return Fail("missing");
        return Convert(out, why);
    }
    // The same with a range, ends included. A value outside it (a whole number too large for T
    // included) is refused with `rangeWhy`, which defaults to `why`, and an empty `why` to
    // "must be a whole number from MIN to MAX" (or "a number").
    template <class T>
    bool Read(T& out, T min, T max, const std::string& why = {}, const std::string& rangeWhy = {}) const {
        if (!_value) return Fail("missing");
        const std::string outside = !rangeWhy.empty() ? rangeWhy : !why.empty() ? why : RangeReason(min, max);
        T v{};
        if (std::string reason = ReadJsonValue(*_value, v); !reason.empty()) {
            // A whole number too large for T lies outside the range too; it is not of the wrong kind.
            if (std::is_integral_v<T> && _value->is_number_integer()) return Fail(outside);
            return Fail(why.empty() ? reason : why);
        }
        if (v < min || v > max) return Fail(outside);
        out = v;
        return true;
    }
    // As Read, but a missing field leaves `out` as it is and reads as fine.
    template <class T>
    bool ReadOptional(T& out, const std::string& why = {}) const {
        return !_value || Convert(out, why);
    }
    template <class T>
    bool ReadOptional(T& out, T min, T max, const std::string& why = {},
                      const std::string& rangeWhy = {}) const {
        return !_value || Read(out, min, max, why, rangeWhy);
    }
    // A string that is not empty. Missing, empty or not a string is refused with `why`, which defaults
    // to "must be a non-empty string" (and a missing field to "missing" when `why` is empty).
    bool ReadName(std::string& out, const std::string& why = {}) const;
    // A list of exactly out.size() values, each read as Read does; any fault, a missing field included,
    // is refused with `why`.
    template <class T>
    bool ReadList(std::span<T> out, const std::string& why) const {
        if (!_value || !_value->is_array() || _value->size() != out.size()) return Fail(why);
        std::vector<T> read(out.size());
        for (size_t i = 0; i < out.size(); ++i)
            if (!ReadJsonValue((*_value)[i], read[i]).empty()) return Fail(why);
        std::copy(read.begin(), read.end(), out.begin());
        return true;
    }
    // The same with a range every value must lie in, ends included; a value outside it is refused
    // with `rangeWhy`, which defaults to `why`.
    template <class T>
    bool ReadList(std::span<T> out, T min, T max, const std::string& why,
                  const std::string& rangeWhy = {}) const {
        std::vector<T> read(out.size());
        if (!ReadList(std::span<T>(read), why)) return false;
        for (const T& v : read)
            if (v < min || v > max) return Fail(rangeWhy.empty() ? why : rangeWhy);
        std::copy(read.begin(), read.end(), out.begin());
        return true;
    }

private:
    template <class T>
    bool Convert(T& out, const std::string& why) const {
        T v{};
        std::string reason = ReadJsonValue(*_value, v);
        if (!reason.empty()) return Fail(why.empty() ? reason : why);
        out = std::move(v);
        return true;
    }
    template <class T>
    static std::string RangeReason(T min, T max) {
        if constexpr (std::is_integral_v<T>)
            return "must be a whole number from " + std::to_string(min) + " to " + std::to_string(max);
        else
            return "must be a number from " + Format(static_cast<double>(min)) + " to " +
                   Format(static_cast<double>(max));
    }
    static std::string Format(double v);

    DataReader* _reader;
    const nlohmann::json* _value;
    std::string _path;
    std::string _key;
};

template <class T>
std::string ReadJsonValue(const nlohmann::json& j, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return "must be true or false";
        out = j.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        if (!j.is_number_integer()) return "must be a whole number";
        using Limits = std::numeric_limits<T>;
        bool fits;
        if (j.is_number_unsigned()) {
            fits = j.get<uint64_t>() <= static_cast<uint64_t>(Limits::max());
        } else {
            auto v = j.get<int64_t>();
            fits = v < 0 ? Limits::is_signed && v >= static_cast<int64_t>(Limits::min())
                         : static_cast<uint64_t>(v) <= static_cast<uint64_t>(Limits::max());
        }
        if (!fits)
            return "must be a whole number from " + std::to_string(Limits::min()) + " to " +
                   std::to_string(Limits::max());
        out = j.get<T>();
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) return "must be a number";
        const double v = j.get<double>();
        // A double beyond T's range would make the conversion undefined.
        if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max()))
            return "must be a finite number";
        out = static_cast<T>(v);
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

}  // namespace engine
