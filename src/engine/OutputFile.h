// Writes a program output (a report, a picture) to a name the user gave, without harming what is there.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Writes `bytes` to `target`:
// - "-" is standard output;
// - a symlink is followed (up to a few links) and what it points to is written, the link stays;
// - an existing FIFO, device or socket is opened and written straight, never replaced;
// - a regular file (or a new name) is replaced atomically: `NAME.tmp` beside it, then a rename, so a
//   reader sees the old whole file or the new whole file; the temporary never outlives a failure.
// False with `error` ("FILE: cannot be written (reason)") when anything fails; a folder is refused.
bool WriteOutputFile(const std::filesystem::path& target, std::string_view bytes, std::string& error);

// The file a chain of symlinks from `name` ends at (`name` itself when it is no link), in `file`; false
// with `why` when a link cannot be read or the chain is too long. A dangling link gives the missing name.
bool ResolveLinks(const std::filesystem::path& name, std::filesystem::path& file, std::string& why);
// The end of a whole-file replacement: closes `fd` (the temporary `tmp`, written `ok`), renames it over
// `file`, or removes it when anything failed; false with `why` (set here or by the caller) then.
bool FinishReplacement(int fd, bool ok, const std::filesystem::path& tmp, const std::filesystem::path& file,
                       std::string& why);

// Takes the next piece of an output; false when it could not be written.
using ByteSink = std::function<bool(std::string_view bytes)>;
// The same, for an output too big to hold whole: `produce` hands its bytes to the sink piece by piece,
// and returns false (with `why`) when it cannot, which fails the write as a failed write would.
bool WriteOutputFile(const std::filesystem::path& target,
                     const std::function<bool(const ByteSink& sink, std::string& why)>& produce,
                     std::string& error);

// Flushes what was printed to standard output; false with `error` ("standard output: cannot be
// written (Broken pipe)") when it did not all get there, e.g. into a pipe whose reader went away.
bool FlushStandardOutput(std::string& error);

}  // namespace engine
