// Report state and events.
#include "engine/Report.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

// The events array's elements are two levels in: every line of one is indented by two spaces more
// than when it is printed alone.
constexpr std::string_view k_ElementIndent = "  ";
constexpr size_t k_ReadPiece = 1 << 16;
// Spooled text waits in memory up to this much before it goes to the file, as a stdio buffer would.
constexpr size_t k_SpoolPiece = 1 << 13;

// As `dump(1)`, but bytes that are not UTF-8 (a folder's name from the command line, say) print as
// U+FFFD instead of throwing: the report is still written, and says where the bad bytes were.
std::string Print(const nlohmann::json& j) {
    return j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// An unnamed file in the temporary folder: removed as soon as it is made, it goes with the process
// however that ends. -1 when none can be made.
int OpenUnnamedFile() {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) return -1;
    std::string pattern = (dir / "skerry-events-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.data());
    return fd;
}

}  // namespace

double ReportTime(double seconds) {
    return std::round(seconds * 1e6) / 1e6;
}

Report::Report() : _events(std::make_unique<nlohmann::json>(nlohmann::json::array())) {}

Report::~Report() {
    if (_spoolFd >= 0) ::close(_spoolFd);
}

void Report::SetEventStore(EventStore store) {
    nlohmann::json logged = std::move(*_events);
    _store = store;
    *_events = nlohmann::json::array();
    if (_spoolFd >= 0) ::close(_spoolFd);
    _spoolFd = -1;
    _spoolFileBytes = 0;
    _spoolText.clear();
    _spooled = 0;
    // Without a file the spool stays in memory: the run still gets its whole report.
    if (store == EventStore::Spooled) _spoolFd = OpenUnnamedFile();
    _spoolInMemory = _spoolFd < 0;
    // What was kept before the switch moves to the new store.
    if (store == EventStore::Dropped || !logged.is_array()) return;
    for (auto& e : logged) {
        if (store == EventStore::Kept) _events->push_back(std::move(e));
        if (store == EventStore::Spooled) Spool(e);
    }
}

void Report::FillState(nlohmann::json& state) const {
    for (auto& [name, provider] : _providers) provider(state);
}

void Report::LogEvent(const std::string& kind, nlohmann::json fields) {
    nlohmann::json e = fields.is_object() ? std::move(fields) : nlohmann::json::object();
    auto [t, frame] = _clock ? _clock() : std::pair<double, long>{0, 0};
    e["t"] = ReportTime(t);
    e["frame"] = frame;
    e["kind"] = kind;
    ++_count;
    if (_listener) _listener(e);
    if (_store == EventStore::Kept) _events->push_back(std::move(e));
    if (_store == EventStore::Spooled) Spool(e);
}

void Report::LogEvent(const std::string& kind) {
    LogEvent(kind, nlohmann::json::object());
}

const nlohmann::json& Report::Events() const {
    return *_events;
}

void AppendTopLevelElement(std::string& out, const nlohmann::json& element, bool first) {
    std::string alone = Print(element);
    out.reserve(out.size() + alone.size() + alone.size() / 8 + 4);
    out += first ? "\n" : ",\n";
    out += k_ElementIndent;
    for (char c : alone) {
        out += c;
        if (c == '\n') out += k_ElementIndent;
    }
}

void Report::Spool(const nlohmann::json& event) {
    AppendTopLevelElement(_spoolText, event, _spooled == 0);
    ++_spooled;
    if (!_spoolInMemory && _spoolText.size() >= k_SpoolPiece) FlushSpool();
}

void Report::FlushSpool() {
    size_t done = 0;
    while (done < _spoolText.size()) {
        ssize_t n = ::write(_spoolFd, _spoolText.data() + done, _spoolText.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A full temporary folder (or a file size limit) costs memory, never the report.
            _spoolInMemory = true;
            break;
        }
        done += static_cast<size_t>(n);
    }
    _spoolFileBytes += static_cast<long long>(done);
    _spoolText.erase(0, done);
}

bool WriteWithTopLevelArray(nlohmann::json document, const std::string& key, bool empty,
                            const std::function<bool(const ByteSink&, std::string&)>& elements,
                            const ByteSink& sink, std::string& error) {
    document[key] = nlohmann::json::array();
    const std::string text = Print(document) + "\n";
    // Only formatting puts a line break into the text (strings carry theirs escaped), and keys at the
    // top level are one space in, so the empty array is found once, where it belongs.
    const std::string slot = "\n " + nlohmann::json(key).dump() + ": []";
    const size_t at = text.find(slot);
    auto refused = [&error] {
        error = "it could not be written";
        return false;
    };
    if (at == std::string::npos) {
        error = "the document has no place for its \"" + key + "\"";
        return false;
    }
    // Everything up to the array itself, then the array, then the rest.
    const size_t arrayAt = at + slot.size() - 2;
    if (!sink(std::string_view(text).substr(0, arrayAt))) return refused();
    if (empty) {
        if (!sink("[]")) return refused();
    } else {
        if (!sink("[")) return refused();
        if (!elements(sink, error)) return false;
        if (!sink("\n ]")) return refused();
    }
    return sink(std::string_view(text).substr(arrayAt + 2)) || refused();
}

bool Report::Write(nlohmann::json document, const ByteSink& sink, std::string& error) const {
    if (_store != EventStore::Spooled) {
        document["events"] = *_events;
        if (sink(Print(document) + "\n")) return true;
        error = "it could not be written";
        return false;
    }
    auto spooled = [this](const ByteSink& out, std::string& why) {
        std::vector<char> piece(k_ReadPiece);
        for (off_t at = 0; at < _spoolFileBytes;) {
            const size_t want = static_cast<size_t>(std::min<long long>(k_ReadPiece, _spoolFileBytes - at));
            ssize_t n = ::pread(_spoolFd, piece.data(), want, at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                why = std::string("its events could not be read back (") +
                      (n < 0 ? std::strerror(errno) : "the spool is shorter than written") + ")";
                return false;
            }
            if (!out(std::string_view(piece.data(), static_cast<size_t>(n)))) {
                why = "it could not be written";
                return false;
            }
            at += n;
        }
        if (out(_spoolText)) return true;
        why = "it could not be written";
        return false;
    };
    return WriteWithTopLevelArray(std::move(document), "events", _spooled == 0, spooled, sink, error);
}

}  // namespace engine
