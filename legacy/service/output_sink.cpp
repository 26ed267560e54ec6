#include "legacy/service/output_sink.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

#include "foundation/fork_locks.h"

namespace kest {
namespace legacy {

namespace {
// Guards only which sink is installed. It is never held across a call of the sink or a write:
// the fork handlers take it, and a fork must not wait for a line stuck on a full pipe.
std::mutex &sinkMutex = kest::fork_locks::legacyOutput;
// Never destroyed: the threads of contexts left open at process exit may still write.
std::shared_ptr<const OutputSink> &installed()
{
    static auto *const sink = new std::shared_ptr<const OutputSink>;
    return *sink;
}

std::shared_ptr<const OutputSink> current()
{
    std::lock_guard<std::mutex> lock(sinkMutex);
    return installed();
}

// One fwrite of the whole line: stdio holds the stream's own lock for the call, so the line never
// interleaves with another thread's, ours or the application's stdio output. That lock may be held
// across a write that blocks, and it is the only one held there: fork() does not take it, and the
// child gets it free (output_sink_test.cpp checks both).
// This relies on std::cout and std::cerr being synchronised with stdio (the default): they then
// write straight through to stdout and stderr, so the application's text and these lines reach
// each stream in the order written.
void writeToStream(Stream stream, const std::string &line)
{
    std::FILE *const out = stream == Stream::Out ? stdout : stderr;
    // As through std::cerr, which is tied to std::cout: what was written to the standard output
    // before an error line comes out before it.
    if (stream == Stream::Err)
        std::fflush(stdout);
    std::fwrite(line.data(), 1, line.size(), out);
    std::fflush(out);
}
} // namespace

void writeLine(Stream stream, const char *text) noexcept
{
    try {
        const std::string line = std::string(text) + "\n";
        if (const std::shared_ptr<const OutputSink> sink = current())
            (*sink)(stream, line);
        else
            writeToStream(stream, line);
    } catch (...) {
        // A text that cannot be written (no memory, a failing sink) is dropped: reporting must
        // not turn a legacy result into an exception.
    }
}

OutputSink setOutputSink(OutputSink sink)
{
    std::shared_ptr<const OutputSink> next;
    if (sink)
        next = std::make_shared<const OutputSink>(std::move(sink));
    std::shared_ptr<const OutputSink> previous;
    {
        std::lock_guard<std::mutex> lock(sinkMutex);
        previous = std::exchange(installed(), std::move(next));
    }
    return previous ? *previous : OutputSink();
}

} // namespace legacy
} // namespace kest
