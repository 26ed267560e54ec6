#include "legacy/service/output_sink.h"

#include <iostream>
#include <mutex>

#include "foundation/fork_locks.h"

namespace kest {
namespace legacy {

namespace {
std::mutex &sinkMutex = kest::fork_locks::legacyOutput;
// Never destroyed: the threads of contexts left open at process exit may still write.
OutputSink &installed()
{
    static OutputSink *const sink = new OutputSink;
    return *sink;
}
} // namespace

void writeLine(Stream stream, const char *text) noexcept
{
    try {
        std::lock_guard<std::mutex> lock(sinkMutex);
        if (installed()) {
            installed()(stream, std::string(text) + "\n");
            return;
        }
        std::ostream &out = stream == Stream::Out ? std::cout : std::cerr;
        out << text << std::endl;
    } catch (...) {
        // A text that cannot be written (no memory, a failing sink) is dropped: reporting must
        // not turn a legacy result into an exception.
    }
}

OutputSink setOutputSink(OutputSink sink)
{
    std::lock_guard<std::mutex> lock(sinkMutex);
    OutputSink previous = std::move(installed());
    installed() = std::move(sink);
    return previous;
}

} // namespace legacy
} // namespace kest
