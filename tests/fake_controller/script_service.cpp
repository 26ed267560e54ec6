#include "script_service.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

#include "limits.h"
#include "notice.h"

namespace fake {

using json = nlohmann::json;

std::string scriptEvent(const json &event) { return event.dump() + kScriptEnd; }

namespace {
std::string trim(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool isName(const std::string &text)
{
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
        return false;
    for (char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

bool isQuoted(const std::string &text)
{
    return text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front();
}

// A scalar of the script language as JSON; false when the text is none.
bool scalar(const std::string &text, json &value, std::string &type)
{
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
    std::stringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
        line = trim(line);
        if (line.compare(0, 6, "error(") == 0 && line.back() == ')') {
            std::string data = trim(line.substr(6, line.size() - 7));
            if (isQuoted(data))
                data = data.substr(1, data.size() - 2);
            take({{"event", "error"},
                  {"data", data},
                  {"traceback", "stack traceback:\n\t[string \"script\"]: in main chunk"}});
            continue;
        }
        if (line.compare(0, 6, "local ") == 0)
            line = trim(line.substr(6));
        const auto equals = line.find('=');
        if (equals == std::string::npos || line.compare(equals, 2, "==") == 0)
            continue;
        const std::string name = trim(line.substr(0, equals));
        const std::string text = trim(line.substr(equals + 1));
        json value;
        std::string type;
        if (!isName(name))
            continue;
        if (tableValue(text, value))
            type = "table";
        else if (!scalar(text, value, type))
            continue;
        take({{"event", "updateVariable"}, {"name", name}, {"type", type}, {"value", value}});
    }
}

ScriptService::ScriptService(const ListenAt &at)
{
    io_.run([&] {
        listener_ = std::make_unique<Listener>(
            io_.context(), at, [this](std::shared_ptr<Connection> c) { accept(std::move(c)); });
        port_ = listener_->port();
        path_ = listener_->path();
    });
}

ScriptService::~ScriptService() { stop(); }

void ScriptService::stop()
{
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
        connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                          [](const std::shared_ptr<Connection> &c) { return !c->isOpen(); }),
                           connections_.end());
        connections_.push_back(connection);
        ++accepted_;
        paused = paused_;
    }
    changed_.notify_all();
    auto pending = std::make_shared<Pending>();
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
    for (std::size_t end = text.size() - std::min(text.size(), terminator - 1); end <= limits::kScriptBytes;
         ++end)
        if (text.compare(end, std::string::npos, kScriptEnd, text.size() - end) == 0)
            return true;
    return false;
}

void refuseLongScript(Connection &connection)
{
    const std::string why = "script longer than " + std::to_string(limits::kScriptBytes) + " bytes";
    notice("script", "refused a " + why);
    connection.send(scriptEvent({{"event", "error"}, {"data", why}, {"traceback", ""}}));
}
} // namespace

void ScriptService::received(const std::shared_ptr<Connection> &connection, Pending &pending,
                             const char *data, std::size_t length)
{
    // Only the new bytes, and the three before them, can complete a terminator: megabytes of one
    // script arriving in small reads are searched once, not once for every read.
    std::string &text = pending.text;
    std::size_t from = text.size() < 3 ? 0 : text.size() - 3;
    text.append(data, length);
    std::vector<std::string> scripts;
    for (auto end = text.find(kScriptEnd, from); end != std::string::npos;
         end = text.find(kScriptEnd, from)) {
        if (pending.skipping)
            pending.skipping = false; // the end of a script refused already
        else if (end > limits::kScriptBytes)
            refuseLongScript(*connection);
        else
            scripts.push_back(text.substr(0, end));
        text.erase(0, end + 4);
        from = 0;
    }
    if (!pending.skipping && !mayEndInTime(text)) {
        refuseLongScript(*connection);
        pending.skipping = true;
    }
    if (pending.skipping && text.size() > 3)
        text.erase(0, text.size() - 3); // what may begin the terminator
    Responder responder;
    std::function<void(const std::string &)> observer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.add(data, length);
        for (const auto &script : scripts)
            scripts_.add(script, script.size());
        responder = responder_;
        observer = observer_;
    }
    changed_.notify_all();
    for (const auto &script : scripts) {
        try {
            if (observer)
                observer(script);
            if (!responder)
                continue;
            std::string reply;
            for (const auto &event : responder(script))
                reply += event + kScriptEnd;
            if (!reply.empty())
                connection->send(std::move(reply));
        } catch (const std::exception &e) {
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
    onScript([](const std::string &script) {
        std::vector<std::string> texts;
        eachAssignmentEvent(script, [&texts](const json &event) {
            try {
                texts.push_back(event.dump());
            } catch (const json::type_error &) {
                notice("script", "dropped an event whose text is not UTF-8");
            }
        });
        return texts;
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

void ScriptService::sendEvents(const std::vector<json> &events)
{
    std::string bytes;
    for (const auto &event : events)
        bytes += scriptEvent(event);
    sendRaw(bytes);
}

bool ScriptService::written() const
{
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
