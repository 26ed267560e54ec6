#pragma once

// The one place the legacy layer writes to the standard output and error streams. Its texts
// (start-up notices, refused values, the text of a failed remote call) are part of its behaviour,
// so they all go through writeLine, and tests capture them by installing a sink.

#include <functional>
#include <string>

namespace kest {
namespace legacy {

enum class Stream
{
    Out, ///< the standard output stream
    Err, ///< the standard error stream
};

/// Receives one text with its line end. It is called outside any library lock, from several
/// threads at once, so it does its own locking; and a line that started before the sink was
/// replaced may still reach it afterwards, so what it refers to must outlive that (share it).
using OutputSink = std::function<void(Stream stream, const std::string &line)>;

/// Writes `text` and a line end to `stream` (flushed), or hands them to the installed sink. Lines
/// from several threads never interleave. No library lock is held while a line is written, so a
/// line stuck on a full pipe never holds up a fork or another library call. Never throws: a line
/// that cannot be written is dropped.
void writeLine(Stream stream, const char *text) noexcept;
inline void writeLine(Stream stream, const std::string &text) noexcept { writeLine(stream, text.c_str()); }

/// Installs `sink` (an empty one restores the standard streams) and returns the sink it replaces.
OutputSink setOutputSink(OutputSink sink);

} // namespace legacy
} // namespace kest
