/*
 * Runs the fake controller's script service. Connections come in through a Listener on the
 * service's own I/O thread, and each connection's bytes are cut into scripts at kScriptEnd.
 * Scripts and raw bytes are kept in bounded histories, and each script is answered with the events
 * a Responder produces. The connections, histories, responder, observer and pause flag are guarded
 * by mutex_, and every change is signalled on changed_ for the wait methods; connection operations
 * go through io_.run. answerAssignments installs a responder that lazily turns each assignment
 * line or error(...) call of a script into one event per send.
 */
#include "script_service.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

#include "limits.h"
#include "notice.h"

namespace fake {

using json = nlohmann::json;

// Each event is its compact JSON text followed by the terminator.
std::string scriptEvent(const json &event) { return event.dump() + kScriptEnd; }

namespace {
std::string trim(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    // A text that is all blanks trims to "".
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool isName(const std::string &text)
{
    // A name starts with a letter or '_', and the rest are letters, digits or '_': "_x1" passes
    // and "1x" fails.
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
        return false;
    for (char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

bool isQuoted(const std::string &text)
{
    // The same kind of quote must open and close the text: 'a' and "a" pass, while 'a" and a lone
    // quote fail.
    return text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front();
}

// A scalar of the script language as JSON; false when the text is none.
bool scalar(const std::string &text, json &value, std::string &type)
{
    // nil becomes null. A quoted text loses its quotes but is not unescaped. Anything else must
    // parse as a JSON number: "1e3" passes, while "+1" and "0x10" fail. The parse with exceptions
    // off yields a discarded value, which is not a number.
    if (text == "nil") {
        value = nullptr;
        type = "nil";
    } else if (text == "true" || text == "false") {
        value = text == "true";
        type = "boolean";
    } else if (isQuoted(text)) {
        value = text.substr(1, text.size() - 2);
        type = "string";
    } else {
        value = json::parse(text, nullptr, false);
        if (!value.is_number())
            return false;
        type = "number";
    }
    return true;
}

bool tableValue(const std::string &text, json &value)
{
    // The split is on every comma, with no regard to quotes or braces, and empty items are
    // skipped: "{1, 'a', }" gives [1, "a"] and "{}" gives []. An item that is not a scalar makes
    // the whole text not a table.
    if (text.size() < 2 || text.front() != '{' || text.back() != '}')
        return false;
    value = json::array();
    std::stringstream items(text.substr(1, text.size() - 2));
    std::string item;
    while (std::getline(items, item, ',')) {
        item = trim(item);
        if (item.empty())
            continue;
        json element;
        std::string type;
        if (!scalar(item, element, type))
            return false;
        value.push_back(element);
    }
    return true;
}
} // namespace

std::vector<json> assignmentEvents(const std::string &script)
{
    std::vector<json> events;
    eachAssignmentEvent(script, [&events](json event) { events.push_back(std::move(event)); });
    return events;
}

void eachAssignmentEvent(const std::string &script, const std::function<void(json)> &take)
{
    std::size_t at = 0;
    json event;
    // `at` carries the position from one call to the next, so each line is read once and lines
    // that answer nothing are passed over.
    while (nextAssignmentEvent(script, at, event))
        take(std::move(event));
}

namespace {
// The event that answers one line of a script; false when it answers none.
bool lineEvent(std::string line, json &event)
{
    line = trim(line);
    // For error(...), the argument is trimmed and unquoted into "data" and given a fixed
    // traceback. An empty line fails the compare before back() is reached.
    if (line.compare(0, 6, "error(") == 0 && line.back() == ')') {
        std::string data = trim(line.substr(6, line.size() - 7));
        if (isQuoted(data))
            data = data.substr(1, data.size() - 2);
        event = {{"event", "error"},
                 {"data", data},
                 {"traceback", "stack traceback:\n\t[string \"script\"]: in main chunk"}};
        return true;
    }
    if (line.compare(0, 6, "local ") == 0)
        line = trim(line.substr(6));
    const auto equals = line.find('=');
    // Only the first '=' counts, and if it begins "==" the line is a comparison with no event. "a
    // <= b" gives the name "a <", which isName refuses.
    if (equals == std::string::npos || line.compare(equals, 2, "==") == 0)
        return false;
    const std::string name = trim(line.substr(0, equals));
    const std::string text = trim(line.substr(equals + 1));
    json value;
    std::string type;
    if (!isName(name))
        return false;
    // A table is tried before a scalar, since "{...}" is no scalar.
    if (tableValue(text, value))
        type = "table";
    else if (!scalar(text, value, type))
        return false;
    event = {{"event", "updateVariable"}, {"name", name}, {"type", type}, {"value", value}};
    return true;
}
} // namespace

bool nextAssignmentEvent(const std::string &script, std::size_t &at, json &event)
{
    while (at < script.size()) {
        // The last line counts even without a newline; `at` may then pass the end by one, which
        // ends the loop.
        const auto end = std::min(script.find('\n', at), script.size());
        const std::string line = script.substr(at, end - at);
        at = end + 1;
        if (lineEvent(line, event))
            return true;
    }
    return false;
}

ScriptService::ScriptService(const ListenAt &at)
{
    // The listener is built, and its port and path read, on the I/O thread.
    io_.run([&] {
        listener_ = std::make_unique<Listener>(
            io_.context(), at, "script", [this](std::shared_ptr<Connection> c) { accept(std::move(c)); });
        port_ = listener_->port();
        path_ = listener_->path();
    });
}

ScriptService::~ScriptService() { stop(); }

void ScriptService::stop()
{
    // The listener is closed before the open connections, so no new one arrives while they close;
    // the I/O thread stops last.
    io_.run([&] {
        if (listener_)
            listener_->close();
        for (const auto &c : open())
            c->close();
    });
    io_.stop();
}

std::vector<std::shared_ptr<Connection>> ScriptService::open() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::shared_ptr<Connection>> result;
    for (const auto &c : connections_)
        if (c->isOpen())
            result.push_back(c);
    return result;
}

void ScriptService::accept(std::shared_ptr<Connection> connection)
{
    bool paused;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Closed connections are pruned only here, so connections_ holds the open ones plus those
        // closed since the last accept.
        connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                          [](const std::shared_ptr<Connection> &c) { return !c->isOpen(); }),
                           connections_.end());
        connections_.push_back(connection);
        ++accepted_;
        // The pause flag is read under the same lock, so a connection accepted after pauseReading
        // starts paused as well.
        paused = paused_;
    }
    changed_.notify_all();
    // Each connection has its own Pending, holding the bytes of an unfinished script and whether
    // an over-long one is being skipped.
    auto pending = std::make_shared<Pending>();
    // The read handler holds only a weak pointer, so it does not keep the connection alive; bytes
    // for a connection already gone are ignored.
    std::weak_ptr<Connection> weak = connection;
    connection->limitBacklog(limits::kQueuedBytes, Backlog::StopReading, "script");
    connection->start(
        [this, pending, weak](const char *data, std::size_t n) {
            if (auto c = weak.lock())
                received(c, *pending, data, n);
        },
        [this] { changed_.notify_all(); });
    if (paused)
        connection->pauseReading();
}

namespace {
// Whether `text`, which holds no terminator, can still end as a script of at most the longest a
// client may send: whatever it holds past that many bytes can only be the terminator's start,
// however the terminator's bytes are split over reads.
bool mayEndInTime(const std::string &text)
{
    if (text.size() <= limits::kScriptBytes)
        return true;
    const std::size_t terminator = std::strlen(kScriptEnd);
    // Past the limit, only a terminator starting at or before kScriptBytes keeps the script in
    // bounds. So each tail from the last T-1 bytes (T being the terminator's length) up to
    // position kScriptBytes is checked for being the terminator's beginning. With T = 4 and
    // kScriptBytes + 2 bytes held, the last 3 and last 2 bytes are checked; with more held, none
    // qualify and the answer is false.
    for (std::size_t end = text.size() - std::min(text.size(), terminator - 1); end <= limits::kScriptBytes;
         ++end)
        if (text.compare(end, std::string::npos, kScriptEnd, text.size() - end) == 0)
            return true;
    return false;
}

Connection::Producer refusalOfLongScript()
{
    const std::string why = "script longer than " + std::to_string(limits::kScriptBytes) + " bytes";
    notice("script", "refused a " + why);
    // A refusal is an error event with an empty traceback, sent once.
    return Connection::once(Outgoing{scriptEvent({{"event", "error"}, {"data", why}, {"traceback", ""}})});
}
} // namespace

void ScriptService::received(const std::shared_ptr<Connection> &connection, Pending &pending,
                             const char *data, std::size_t length)
{
    // Only the new bytes, and the three before them, can complete a terminator: megabytes of one
    // script arriving in small reads are searched once, not once for every read.
    std::string &text = pending.text;
    // Starting three bytes back catches a terminator split across reads.
    std::size_t from = text.size() < 3 ? 0 : text.size() - 3;
    text.append(data, length);
    std::vector<Taken> taken; // in order: scripts, and refusals (null)
    for (auto end = text.find(kScriptEnd, from); end != std::string::npos;
         end = text.find(kScriptEnd, from)) {
        if (pending.skipping) {
            pending.skipping = false; // the end of a script refused already
        } else if (end > limits::kScriptBytes) {
            taken.push_back(nullptr);
        } else if (end + 4 == text.size()) {
            text.resize(end); // the script is all there is: no copy of it
            taken.push_back(std::make_shared<const std::string>(std::move(text)));
            text = std::string();
            break;
        } else {
            taken.push_back(std::make_shared<const std::string>(text.substr(0, end)));
        }
        // The script and its terminator leave the buffer, and the next search starts from its new
        // beginning.
        text.erase(0, end + 4);
        from = 0;
    }
    // An unfinished script that can no longer end in bounds is refused at once; skipping then
    // discards everything up to its terminator.
    if (!pending.skipping && !mayEndInTime(text)) {
        taken.push_back(nullptr);
        pending.skipping = true;
    }
    if (pending.skipping && text.size() > 3)
        text.erase(0, text.size() - 3); // what may begin the terminator
    // The buffer is shrunk only when it holds over 64 KiB of capacity and more than twice what it
    // stores.
    if (text.capacity() > (64u << 10) && text.capacity() > 2 * text.size())
        text.shrink_to_fit(); // a megabyte script's buffer goes once the script is taken
    Responder responder;
    std::function<void(const std::string &)> observer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The byte history takes every byte, refused scripts included; the script history takes
        // only accepted scripts.
        received_.add(data, length);
        for (const auto &script : taken)
            if (script)
                scripts_.add(*script, script->size());
        // The responder and observer are copied under the lock and called outside it, so they may
        // call this service's locking methods without deadlocking on the non-recursive mutex_.
        responder = responder_;
        observer = observer_;
    }
    changed_.notify_all();
    // Answered in order, each only as the client reads the answers before it.
    for (const auto &script : taken) {
        if (!script) {
            connection->sendAsRead(refusalOfLongScript());
            continue;
        }
        try {
            if (observer)
                observer(*script);
            if (!responder)
                continue;
            // The responder returns a generator. Each call fills one event's bytes and is given
            // the terminator, and false ends the answer; an empty generator means no answer.
            Events events = responder(script);
            if (!events)
                continue;
            connection->sendAsRead([events = std::move(events)](Outgoing &event) {
                if (!events(event.bytes))
                    return false;
                event.bytes += kScriptEnd;
                return true;
            });
        } catch (const std::exception &e) {
            // A throwing observer or responder drops only this script's answer, and the scripts
            // after it are still answered.
            notice("script", std::string("dropped the answer to a script: ") + e.what());
        }
    }
}

void ScriptService::keepHistory(History history)
{
    std::lock_guard<std::mutex> lock(mutex_);
    scripts_.setLimits(history.messages, history.messageBytes);
    received_.setLimit(history.bytes);
}

std::string ScriptService::received() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return received_.text();
}

std::vector<std::string> ScriptService::scripts() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return scripts_.values();
}

bool ScriptService::waitForBytes(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return received_.total() >= count; });
}

bool ScriptService::waitForScripts(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return scripts_.total() >= count; });
}

void ScriptService::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    received_.clear();
    scripts_.clear();
}

void ScriptService::onScript(Responder responder)
{
    std::lock_guard<std::mutex> lock(mutex_);
    responder_ = std::move(responder);
}

void ScriptService::answerAssignments()
{
    onScript([](std::shared_ptr<const std::string> script) -> Events {
        // The generator keeps the script and its position, so each call yields the next event. An
        // event whose dump throws, because of text that is not UTF-8, is dropped and the next one
        // tried.
        return [script = std::move(script), at = std::size_t{0}](std::string &text) mutable {
            json event;
            while (nextAssignmentEvent(*script, at, event)) {
                try {
                    text = event.dump();
                    return true;
                } catch (const json::type_error &) {
                    notice("script", "dropped an event whose text is not UTF-8");
                }
            }
            return false;
        };
    });
}

void ScriptService::onReceive(std::function<void(const std::string &)> observer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = std::move(observer);
}

std::size_t ScriptService::accepted() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return accepted_;
}

std::size_t ScriptService::connections() const
{
    // The count runs on the I/O thread, where connections close.
    return io_.run([this] { return open().size(); });
}

bool ScriptService::waitForAccepted(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return accepted_ >= count; });
}

void ScriptService::sendRaw(const std::string &bytes, std::size_t piece, std::chrono::milliseconds gap)
{
    io_.run([&] {
        for (const auto &c : open())
            c->sendInPieces(bytes, piece, gap);
    });
}

// All events are joined into one text, each with its terminator, and sent to every open
// connection.
void ScriptService::sendEvents(const std::vector<json> &events)
{
    std::string bytes;
    for (const auto &event : events)
        bytes += scriptEvent(event);
    sendRaw(bytes);
}

bool ScriptService::written() const
{
    // With no open connection, all_of is true.
    return io_.run([&] {
        const auto connections = open();
        return std::all_of(connections.begin(), connections.end(),
                           [](const std::shared_ptr<Connection> &c) { return c->written(); });
    });
}

void ScriptService::dropConnections(bool reset)
{
    io_.run([&] {
        for (const auto &c : open())
            reset ? c->reset() : c->close();
    });
}

void ScriptService::pauseReading()
{
    io_.run([&] {
        {
            // The flag is set under the lock before the open connections are paused, so accept
            // starts any later connection paused too.
            std::lock_guard<std::mutex> lock(mutex_);
            paused_ = true;
        }
        for (const auto &c : open())
            c->pauseReading();
    });
}

void ScriptService::resumeReading()
{
    io_.run([&] {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            paused_ = false;
        }
        for (const auto &c : open())
            c->resumeReading();
    });
}

} // namespace fake
