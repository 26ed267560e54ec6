/*
 * Turns script text into what goes on the wire and turns the service's byte stream back into
 * handler calls. Outgoing scripts are checked by misplacedTerminator, which scans in slices and
 * can be stopped between them. Incoming bytes go through ScriptEventSplitter::feed, which keeps a
 * pending buffer and hands everything up to the last complete terminator to split, which cuts it
 * into event texts. Each text then goes to decodeScriptEvent, which repairs its opening, parses it
 * and dispatches it through decode to the update or error handlers.
 */
#include "script/script_events.h"

#include <algorithm>
#include <cstring>
#include <locale>
#include <sstream>

#include "foundation/forced_unwind.h"
#include "foundation/json_text.h"

namespace kest {
namespace ovra_sdk {

using json = nlohmann::json;

std::size_t misplacedTerminator(const std::string &script, const std::function<bool()> &stop)
{
    const std::size_t size = script.size();
    for (std::size_t from = 0; from < size; from += kScriptSlice) {
        if (stop && stop())
            return kScanStopped;
        // Three bytes into the next slice: a terminator across the boundary is found in this one.
        const std::size_t length = std::min(size - from, kScriptSlice + kScriptTerminatorSize - 1);
        const void *found = ::memmem(script.data() + from, length, kScriptTerminator, kScriptTerminatorSize);
        if (found != nullptr) {
            const auto at = static_cast<std::size_t>(static_cast<const char *>(found) - script.data());
            // Earlier slices found nothing, so this is the earliest terminator. It is allowed only
            // as the trailing one. For "a\r\n\r\n" (size 5) it is found at 1 = 5 - 4, so the
            // result is npos.
            return at == size - kScriptTerminatorSize ? std::string::npos : at;
        }
    }
    return std::string::npos;
}

namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
} // namespace

ScriptEventSplitter::ScriptEventSplitter(std::size_t cap) : cap_(cap) {}

void ScriptEventSplitter::clear()
{
    pending_.clear();
    // Releases the capacity a large dropped buffer may still hold.
    pending_.shrink_to_fit();
    searched_ = 0;
}

bool ScriptEventSplitter::feed(const char *data, std::size_t length, const OnEvent &onEvent)
{
    pending_.append(data, length);
    // Only the new bytes are searched, with three bytes before them for a terminator that
    // straddles two reads.
    std::size_t end = 0;
    // Worked example: with searched_ = 10 the search restarts at 7. A terminator whose first bytes
    // are at 7–9 and whose last byte just arrived is then found; one starting earlier would
    // already have been complete and consumed.
    const std::size_t from =
        searched_ >= kScriptTerminatorSize - 1 ? searched_ - (kScriptTerminatorSize - 1) : 0;
    // Only the end of the last terminator is kept, so every complete event goes to split in one
    // pass and the tail waits.
    for (auto at = pending_.find(kScriptTerminator, from); at != std::string::npos;
         at = pending_.find(kScriptTerminator, at + 1))
        end = at + kScriptTerminatorSize;
    searched_ = pending_.size();

    if (end != 0) {
        std::string ready = pending_.substr(0, end);
        pending_.erase(0, end);
        // What remains has already been searched, so the next feed backs up only three bytes from
        // its end.
        searched_ = pending_.size();
        split(ready, onEvent);
    }
    // The cap applies only to the unterminated tail left after completed events were handed on.
    if (pending_.size() > cap_) {
        clear();
        return false;
    }
    return true;
}

// Worked example: `{"a":1} {"b":2}` followed by CR LF CR LF yields `{"a":1}` and then `{"b":2}`
// with the terminator. The trailing white space is never cut, because no `{` follows it.
void ScriptEventSplitter::split(const std::string &text, const OnEvent &onEvent) const
{
    const std::size_t end = text.size();
    std::size_t start = 0; // where the current event begins
    bool inString = false;
    bool escaped = false;
    std::size_t i = 0;
    while (i < end) {
        const char c = text[i];
        if (inString) {
            // No valid JSON string holds a raw control character (CR LF included): a string still
            // open at one was never closed, and the text goes on outside it.
            if (static_cast<unsigned char>(c) >= 0x20) {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    inString = false;
                ++i;
                continue;
            }
            inString = false;
            escaped = false;
        }
        if (c == '"') {
            inString = true;
            ++i;
            continue;
        }
        if (!isSpace(c)) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < end && isSpace(text[j]))
            ++j;
        // The cut needs a `}` just before the white-space run and a `{` just after it. The `i >
        // start` test keeps an empty piece from being emitted.
        if (i > start && text[i - 1] == '}' && j < end && text[j] == '{') {
            onEvent(text.substr(start, i - start));
            start = j;
        }
        i = j;
    }
    // The last piece is always handed on. It is never empty, because `start` only moves to an
    // index below `end`.
    onEvent(text.substr(start, end - start));
}

// An empty string means that no text fits: a non-string type, an unknown type name, or a table
// that is neither an array nor an object with "name".
std::string scriptValueText(const json &type, const json &value)
{
    if (!type.is_string())
        return {};
    const auto &name = type.get_ref<const std::string &>();
    if (name == "table") {
        if (value.is_array()) {
            for (const auto &element : value)
                if (!element.is_number())
                    return value.dump();
            // An array made only of numbers becomes a brace list using the classic locale, so the
            // decimal mark is a dot; [1, 2.5] gives "{1, 2.5}" and [] gives "{}". An array with
            // any non-number falls back to its JSON dump.
            std::ostringstream out;
            out.imbue(std::locale::classic());
            out << '{';
            const char *separator = "";
            for (const auto &element : value) {
                out << separator << element.get<double>();
                separator = ", ";
            }
            out << '}';
            return out.str();
        }
        if (value.is_object() && value.contains("name"))
            return value["name"].get<std::string>();
        return {};
    }
    if (name == "nil")
        return "nil";
    if (name == "boolean" || name == "number" || name == "userdata" || name == "function" || name == "thread")
        return value.dump();
    if (name == "string")
        return value.get<std::string>();
    return {};
}

namespace {
// A member of the event, null when missing. Reading a member of anything but an object is the
// JSON library's type error.
const json &member(const json &event, const char *key)
{
    // A shared null stands for a missing member, so a comparison such as `kind ==
    // "updateVariable"` is simply false.
    static const json &missing = *new json; // never destroyed: a polling thread decodes during exit
    if (!event.is_object())
        (void)event.at(key);
    const auto found = event.find(key);
    return found != event.end() ? *found : missing;
}

void decode(const json &event, const ScriptEventHandlers &handlers)
{
    const json &kind = member(event, "event");
    // The value text is built before the name is read. A "name" that is missing or not a string
    // throws there, and the handler does not run.
    if (handlers.update && kind == "updateVariable") {
        const std::string value = scriptValueText(member(event, "type"), member(event, "value"));
        const std::string name = member(event, "name").get<std::string>();
        handlers.update(name, value);
    }
    // An error event without "data" passes the text "null". The traceback is passed as JSON text,
    // or as an empty string when absent.
    if (kind == "error") {
        if (handlers.error2) {
            const auto traceback = event.find("traceback");
            handlers.error2(member(event, "data").dump(),
                            traceback != event.end() ? traceback->dump() : std::string());
        } else if (handlers.error) {
            handlers.error(member(event, "data").dump());
        }
    }
}
} // namespace

int decodeScriptEvent(std::string text, const ScriptEventHandlers &handlers, const LogHandler &log,
                      const LogSite &warning)
{
    // The service's events may lose their opening; put it back.
    if (!text.empty() && text[0] == '"')
        text.insert(0, "{");
    else if (text.size() < 2 || text[0] != '{' || text[1] != '"')
        text.insert(0, "{\"");

    const char *reason = nullptr;
    std::string what;
    try {
        decode(kest::parseJsonText(text), handlers);
        return 0;
    } catch (const std::exception &e) {
        // The message is copied into `what` so that `reason` still points at valid text after the
        // catch block ends.
        what = e.what() ? e.what() : "";
        reason = what.empty() ? "Unknown exception" : what.c_str();
    } catch (const ForcedUnwind &) {
        throw;
    } catch (...) {
        reason = "Unknown exception";
    }
    Log(log, warning) << "Parse json string |" << text << "| FAILED:" << reason;
    return -1;
}

} // namespace ovra_sdk
} // namespace kest
