// The field reader of JSON data files and the one guarded parse of their text.
#include "engine/DataReader.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <vector>

namespace engine {

namespace {
constexpr const char* k_RepeatedKey = ": repeated key \"";
}  // namespace

nlohmann::json ParseJsonText(const std::string& text, std::string& why) {
    // The library keeps the last of two equal keys; a person who wrote both meant one of them, so the
    // text is refused. One set of keys per object being read, innermost last.
    std::vector<std::set<std::string>> keys;
    std::string repeated;
    auto watch = [&](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        if (event == Event::object_start) keys.emplace_back();
        if (event == Event::object_end && !keys.empty()) keys.pop_back();
        if (event == Event::key && !keys.empty() && !keys.back().insert(parsed.get<std::string>()).second &&
            repeated.empty())
            repeated =
                k_RepeatedKey + parsed.get<std::string>() + "\" in one object (only one would be read)";
        return true;
    };
    try {
        nlohmann::json doc = nlohmann::json::parse(text, watch);
        if (repeated.empty()) return doc;
        why = repeated;
    } catch (const nlohmann::json::parse_error& e) {
        // Turn the byte offset into a line and column a person can find.
        size_t offset = std::min(e.byte > 0 ? e.byte - 1 : 0, text.size());
        long line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n');
        size_t lastNl = text.rfind('\n', offset == 0 ? 0 : offset - 1);
        size_t column = lastNl == std::string::npos ? offset + 1 : offset - lastNl;
        why = ":" + std::to_string(line) + ":" + std::to_string(column) + ": not valid JSON";
    } catch (const nlohmann::json::exception& e) {
        // Well-formed text the library still refuses, such as a number too large for a double (1e400).
        why = std::string(": not valid JSON (") + e.what() + ")";
    }
    return nlohmann::json(nlohmann::json::value_t::discarded);
}

DataReader::DataReader(std::string file, std::string& error, std::string rootName)
    : _file(std::move(file)), _error(error), _rootName(std::move(rootName)) {}

DataField DataReader::Root(const nlohmann::json& doc) {
    return DataField(*this, &doc, "");
}

DataField DataReader::ParseObject(const std::string& text) {
    std::string unparsed;
    _parsed = ParseJsonText(text, unparsed);
    DataField doc = Root(_parsed);
    if (_parsed.is_discarded()) {
        // The parser's line and column (or reason) follow the file's name, as every loader gives them.
        if (_ok) _error = (_file.empty() ? _rootName : _file) + unparsed;
        _ok = false;
    } else if (!doc.IsObject())
        doc.Fail("must be a JSON object");
    return doc;
}

DataRefusal DataReader::Fail(const std::string& field, const std::string& reason) {
    if (_ok) _error = (_file.empty() ? "" : _file + ": ") + field + ": " + reason;
    _ok = false;
    return {};
}

DataField::DataField(DataReader& reader, const nlohmann::json* value, std::string path, std::string key)
    : _reader(&reader), _value(value), _path(std::move(path)), _key(std::move(key)) {}

DataField DataField::operator[](const std::string& key) const {
    const nlohmann::json* child = nullptr;
    // Uses find because the const operator[] of nlohmann::json has undefined behaviour for an
    // absent key.
    if (_value && _value->is_object())
        if (auto it = _value->find(key); it != _value->end()) child = &*it;
    return DataField(*_reader, child, _path.empty() ? key : _path + "." + key, key);
}

DataField DataField::operator[](size_t index) const {
    const nlohmann::json* child =
        _value && _value->is_array() && index < _value->size() ? &(*_value)[index] : nullptr;
    // An element has no key of its own, so Key() is empty; at the root the path is just "[0]".
    return DataField(*_reader, child, _path + "[" + std::to_string(index) + "]");
}

DataField DataField::Named(std::string path) const {
    // Children build on the new path: Named("row 8")["x"] reports as "row 8.x".
    return DataField(*_reader, _value, std::move(path), _key);
}

// nlohmann::json stores object keys sorted, so {"b":1,"a":2} yields a, then b.
std::vector<DataField> DataField::Members() const {
    std::vector<DataField> out;
    if (!IsObject()) return out;
    for (auto it = _value->begin(); it != _value->end(); ++it)
        out.emplace_back(*_reader, &it.value(), _path.empty() ? it.key() : _path + "." + it.key(), it.key());
    return out;
}

const nlohmann::json& DataField::Json() const {
    // One static null serves all absent fields, so the returned reference stays valid. A null
    // written in the file looks the same here; Exists() tells them apart.
    static const nlohmann::json s_missing;
    return _value ? *_value : s_missing;
}

DataRefusal DataField::Fail(const std::string& reason) const {
    return _reader->Fail(_path.empty() ? _reader->RootName() : _path, reason);
}

bool DataField::OnlyFields(std::initializer_list<const char*> known, const std::string& why) const {
    // A value that is not an object passes, so its type has to be checked separately.
    if (!IsObject()) return true;
    for (auto it = _value->begin(); it != _value->end(); ++it)
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; }))
            return (*this)[it.key()].Fail(why);
    return true;
}

bool DataField::ReadName(std::string& out, const std::string& why) const {
    // With a reason given, a missing field falls through to the check below and is refused with
    // that reason.
    if (!_value && why.empty()) return Fail("missing");
    const std::string reason = why.empty() ? "must be a non-empty string" : why;
    if (!IsString() || _value->get_ref<const std::string&>().empty()) return Fail(reason);
    out = _value->get<std::string>();
    return true;
}

// Stream output drops trailing zeros: 0.5 gives "0.5", where std::to_string would give "0.500000".
std::string DataField::Format(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

}  // namespace engine
