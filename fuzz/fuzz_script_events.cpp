// The script service's byte stream: cut into event texts by the splitter, read after read, and
// each text decoded into a handler call, as the script polling thread does.
//
// Input: [chunk seed] [flags] bytes received...
// flags: bits 0-2 choose which handlers are set, bits 3-4 the splitter's cap. Nothing may escape
// the decoder (it returns 0 or -1), the splitter never keeps more than its cap, and handler
// failures are contained like any other decoding failure.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz_common.h"
#include "script/script_events.h"

using namespace kest::ovra_sdk;

namespace {

constexpr kest::LogSite kWarning{2, "connector_script_tcp", 0};

std::size_t capFor(std::uint8_t flags)
{
    static const std::size_t caps[] = {16, 256, 4096, 16u << 20};
    return caps[(flags >> 3) & 3];
}

ScriptEventHandlers handlersFor(std::uint8_t flags)
{
    ScriptEventHandlers handlers;
    if (flags & 1)
        handlers.update = [](const std::string &name, const std::string &value) {
            if (name.size() == 1 && value.empty())
                throw std::runtime_error("a handler that fails");
        };
    if (flags & 2)
        handlers.error = [](const std::string &) {};
    if (flags & 4)
        handlers.error2 = [](const std::string &, const std::string &) {};
    return handlers;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const fuzz::Chunker chunker(data[0], 97);
    const std::uint8_t flags = data[1];
    const ScriptEventHandlers handlers = handlersFor(flags);
    const kest::LogHandler log = fuzz::quietLog;

    ScriptEventSplitter splitter(capFor(flags));
    fuzz::inPieces(data + 2, size - 2, chunker, [&](const char *piece, std::size_t length) {
        const bool kept = splitter.feed(piece, length, [&](std::string text) {
            const int result = decodeScriptEvent(std::move(text), handlers, log, kWarning);
            if (result != 0 && result != -1)
                __builtin_trap();
        });
        if (splitter.pendingSize() > splitter.cap() || (!kept && splitter.pendingSize() != 0))
            __builtin_trap();
        if (!kept)
            splitter.clear(); // the link is dropped; a new one starts clean
    });
    return 0;
}
