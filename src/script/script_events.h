#pragma once

// The text side of the script channel: the terminator rule for outgoing scripts, the splitter that
// cuts the service's byte stream into event texts, and the decoder that turns one event text into
// a handler call. No sockets or threads here.

#include <cstddef>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/log.h"
#include "ovra_sdk/script_client.h"

namespace kest {
namespace ovra_sdk {

/// CR LF CR LF: ends every script sent and every event received.
constexpr const char *kScriptTerminator = "\r\n\r\n";
constexpr std::size_t kScriptTerminatorSize = 4;

/// How many bytes of a script a send prepares (reads, converts, scans) between two asks whether
/// the host has cut it short: a slice takes milliseconds, however large the script.
constexpr std::size_t kScriptSlice = 4u << 20;

/// What misplacedTerminator returns when `stop` ended the scan.
constexpr std::size_t kScanStopped = std::string::npos - 1;

/// The index of the first terminator of `script` when it stands anywhere but at the very end
/// (such a script is refused); npos when the script may be sent. A large script is scanned in
/// slices of kScriptSlice bytes, and `stop`, when given, is asked before each: once it answers
/// true the scan ends with kScanStopped.
std::size_t misplacedTerminator(const std::string &script, const std::function<bool()> &stop = nullptr);

/// Cuts the service's byte stream into event texts.
///
/// Text is handed on once a terminator completes it, however the bytes were split over reads;
/// text after the last terminator waits for the next one. That text is cut only where a closing
/// brace, white space and an opening brace meet outside a JSON string: the earlier event ends
/// with its brace, the next begins with its own, and the last keeps the terminator. Nothing else
/// is cut or trimmed: white space ahead of an event, or bytes that are no event, stay in the text
/// they stand in and spoil it for the decoder. Each byte is scanned a bounded number of times,
/// without recursion.
class ScriptEventSplitter
{
public:
    using OnEvent = std::function<void(std::string text)>;

    /// `cap`: the most bytes kept while waiting for a terminator.
    explicit ScriptEventSplitter(std::size_t cap);

    /// Adds received bytes and hands each completed event text to `onEvent`, in order. Returns
    /// false when more than `cap` bytes wait without a terminator; they are dropped then.
    bool feed(const char *data, std::size_t length, const OnEvent &onEvent);
    /// Forgets the text waiting for its terminator (a new link starts clean).
    void clear();
    std::size_t pendingSize() const { return pending_.size(); }
    std::size_t cap() const { return cap_; }

private:
    void split(const std::string &text, const OnEvent &onEvent) const;

    std::string pending_;
    std::size_t searched_ = 0; // bytes of pending_ already searched for a terminator
    std::size_t cap_;
};

/// The handlers an event may reach.
struct ScriptEventHandlers
{
    VariableUpdateHandler update;
    ScriptErrorHandler error;
    ScriptError2Handler error2;
};

/// The text handed to the update handler for a value of the script type `type`. Throws the JSON
/// library's type error where the value does not fit ("string" with a value that is no string,
/// "table" whose "name" is no string).
std::string scriptValueText(const nlohmann::json &type, const nlohmann::json &value);

/// Decodes one event text and calls its handler ("error2" wins over "error"). Returns 0 when the
/// text was decoded, whether or not a handler ran; -1 when decoding or the handler failed, after
/// a Warning "Parse json string |<text>| FAILED:<reason>" at `warning`. Nothing escapes.
int decodeScriptEvent(std::string text, const ScriptEventHandlers &handlers, const LogHandler &log,
                      const LogSite &warning);

} // namespace ovra_sdk
} // namespace kest
