/*
 * Answers framed JSON-RPC requests on each accepted connection. Received bytes are recorded and
 * appended to a per-connection pending buffer, and answerNext takes one complete frame at a time.
 * handle parses the frame, records it in the history window, wakes waiters and the observer, then
 * answerFor picks a queued one-time reply, a scripted handler or an error. answerOf turns the
 * chosen RpcReply into Outgoing bytes whose text is split around the id, so a prepared reply
 * shares its tail across calls. Handlers, queues, history and the connection list share mutex_,
 * and work on sockets from outside goes through io_.run.
 */
#include "rpc_service.h"

#include <algorithm>
#include <stdexcept>

#include "bounded_json.h"
#include "limits.h"
#include "notice.h"

namespace fake {

RpcReply RpcReply::withResult(json value)
{
    RpcReply r;
    r.result = std::move(value);
    return r;
}

// The error object is sent as it stands, so {"code":-32000,"message":"x"} appears verbatim under
// "error".
RpcReply RpcReply::withError(int code, const std::string &message)
{
    return withErrorObject({{"code", code}, {"message", message}});
}

RpcReply RpcReply::withErrorObject(json error)
{
    RpcReply r;
    r.error = std::move(error);
    return r;
}

// textOf gives such a payload withId false, so no id is inserted and the text is framed unchanged.
RpcReply RpcReply::raw(std::string payload)
{
    RpcReply r;
    r.payload = std::move(payload);
    return r;
}

// answerOf appends these bytes after any `before` frames, with no frame header.
RpcReply RpcReply::bytes(std::string unframed)
{
    RpcReply r;
    r.rawBytes = std::move(unframed);
    return r;
}

RpcReply RpcReply::silence()
{
    RpcReply r;
    r.action = Action::Silence;
    return r;
}

RpcReply RpcReply::close()
{
    RpcReply r;
    r.action = Action::Close;
    return r;
}

RpcReply RpcReply::reset()
{
    RpcReply r;
    r.action = Action::Reset;
    return r;
}

// The builders return *this so they chain on one reply; answerOf copies delay, piece and gap into
// the Outgoing.
RpcReply &RpcReply::delayed(std::chrono::milliseconds by)
{
    delay = by;
    return *this;
}

RpcReply &RpcReply::inPieces(std::size_t bytes, std::chrono::milliseconds pause)
{
    piece = bytes;
    gap = pause;
    return *this;
}

RpcReply &RpcReply::withId(json replyId)
{
    id = std::move(replyId);
    return *this;
}

// Each call adds one more frame ahead of the reply, in call order.
RpcReply &RpcReply::after(std::string framePayload)
{
    before.push_back(std::move(framePayload));
    return *this;
}

namespace {
// The text of {"error" or "result", "id", "jsonrpc"} as the JSON library writes such an object (its
// members in the order of their names), around the id.
ReplyText textOf(const RpcReply &reply)
{
    // Precedence: prepared text, then payload, error, result. For error {"code":-1,"message":"x"}
    // the parts are `{"error":{"code":-1,"message":"x"},"id":` and `,"jsonrpc":"2.0"}`.
    if (reply.text)
        return *reply.text;
    if (reply.payload)
        return {{}, *reply.payload, false};
    if (reply.error)
        return {R"({"error":)" + reply.error->dump() + R"(,"id":)", R"(,"jsonrpc":"2.0"})"};
    // A reply with nothing set answers "result":null.
    return {R"({"id":)",
            R"(,"jsonrpc":"2.0","result":)" + (reply.result ? reply.result->dump() : "null") + "}"};
}
} // namespace

RpcReply &RpcReply::prepare()
{
    // dump throws json::exception on invalid UTF-8; text then stays null and the fields are kept,
    // so each call dumps again and fails.
    try {
        text = std::make_shared<const ReplyText>(textOf(*this));
    } catch (const json::exception &) {
        return *this; // written (and refused) call by call
    }
    // textOf reads text first, so the originals are never read again; dropping them keeps each
    // per-call copy small.
    result.reset();
    error.reset();
    payload.reset();
    return *this;
}

Outgoing answerOf(const RpcReply &reply, const json &id)
{
    Outgoing answer{{}, reply.delay, reply.piece, reply.gap};
    // The `before` frames share one write with the reply.
    for (const auto &payload : reply.before)
        answer.bytes += frame(payload);
    if (reply.rawBytes) {
        answer.bytes += *reply.rawBytes;
        return answer;
    }
    // An unprepared reply is dumped here per call; a json::exception leaves handle, and answerNext
    // drops the request with a notice.
    const auto text = reply.text ? reply.text : std::make_shared<const ReplyText>(textOf(reply));
    // The reply's own id wins over the request's; a null id dumps as "null", and a verbatim
    // payload gets no id at all.
    const std::string idText = text->withId ? (reply.id ? *reply.id : id).dump() : std::string();
    // The header counts all three parts though the tail is not appended: 7 bytes before, id "5",
    // 30 after give a length of 38.
    answer.bytes += frameHeader(text->beforeId.size() + idText.size() + text->afterId.size());
    answer.bytes += text->beforeId;
    answer.bytes += idText;
    // The aliasing constructor points at afterId while keeping the whole ReplyText alive, so the
    // tail is never copied.
    answer.tail = std::shared_ptr<const std::string>(text, &text->afterId); // shares the reply's text
    return answer;
}

RpcService::RpcService(const ListenAt &at)
{
    // Installed before listening, so the first client already sees them; later on() calls replace
    // them.
    on("SystemInfo.getInterfaceVersionCode", RpcReply::withResult(22003));
    on("getRobotNames", RpcReply::withResult({"rob1"}));
    io_.run([&] {
        listener_ = std::make_unique<Listener>(
            io_.context(), at, "rpc", [this](std::shared_ptr<Connection> c) { accept(std::move(c)); });
        port_ = listener_->port();
        path_ = listener_->path();
    });
}

RpcService::~RpcService() { stop(); }

void RpcService::stop()
{
    // Listener and sockets are closed on the I/O thread, then the thread is stopped; the
    // destructor relies on this.
    io_.run([&] {
        if (listener_)
            listener_->close();
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto &weak : connections_)
            if (auto c = weak.lock())
                c->close();
    });
    io_.stop();
}

void RpcService::on(const std::string &method, RpcReply reply)
{
    reply.prepare(); // each call copies the reply: its text is shared, not copied
    // The lambda owns the prepared reply and returns a copy per call, sharing its text.
    on(method, RpcHandler([reply](const RpcRequest &) { return reply; }));
}

void RpcService::on(const std::string &method, RpcHandler handler)
{
    std::lock_guard<std::mutex> lock(mutex_);
    handlers_[method] = std::move(handler);
}

void RpcService::once(const std::string &method, RpcReply reply)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Queued replies are not prepared, so their text is made on the call that uses them.
    queued_[method].push_back(std::move(reply));
}

void RpcService::onRequest(std::function<void(const RpcRequest &)> observer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = std::move(observer);
}

void RpcService::queueAtMost(std::size_t bytes)
{
    io_.run([&] {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stored for connections accepted later (accept reads it) and applied to the current ones.
        queuedBytes_ = bytes;
        for (auto &weak : connections_)
            if (auto c = weak.lock())
                c->limitBacklog(bytes, Backlog::StopReading, "rpc");
    });
}

void RpcService::keepHistory(History history)
{
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.setLimits(history.messages, history.messageBytes);
    received_.setLimit(history.bytes);
}

std::vector<RpcRequest> RpcService::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.values();
}

std::size_t RpcService::requestCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // total counts every request since clearRequests, including ones the window has evicted.
    return requests_.total();
}

RpcRequest RpcService::last(const std::string &method) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto &kept = requests_.kept();
    // Newest first; a request evicted from the window throws as if never received.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        if (it->method == method)
            return *it;
    throw std::runtime_error("no request of " + method);
}

bool RpcService::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers counts already reached and spurious wakeups; handle notifies after each
    // recorded request.
    return changed_.wait_for(lock, timeout, [&] { return requests_.total() >= count; });
}

void RpcService::clearRequests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
    received_.clear();
}

std::string RpcService::received() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return received_.text();
}

std::size_t RpcService::connections() const
{
    // A socket's state belongs to the I/O thread, which may be closing it right now.
    return io_.run([this] {
        std::lock_guard<std::mutex> lock(mutex_);
        std::size_t open = 0;
        for (const auto &weak : connections_)
            if (auto c = weak.lock())
                open += c->isOpen() ? 1 : 0;
        return open;
    });
}

bool RpcService::written() const
{
    return io_.run([this] {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::all_of(connections_.begin(), connections_.end(),
                           [](const std::weak_ptr<Connection> &weak) {
                               const auto c = weak.lock();
                               // A connection that is gone or closed counts as written.
                               return !c || !c->isOpen() || c->written();
                           });
    });
}

void RpcService::dropConnections(bool reset)
{
    io_.run([&] {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto &weak : connections_)
            if (auto c = weak.lock())
                reset ? c->reset() : c->close();
    });
}

void RpcService::accept(std::shared_ptr<Connection> connection)
{
    std::size_t queued;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copied under the lock and applied below without it.
        queued = queuedBytes_;
        // Closed connections go once nothing holds them, so that reconnecting clients cost nothing.
        connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                          [](const std::weak_ptr<Connection> &c) { return c.expired(); }),
                           connections_.end());
        connections_.push_back(connection);
    }
    // Shared by the read callback and the answer callback, so partial frames survive between
    // reads.
    auto pending = std::make_shared<std::string>();
    // Callbacks the connection holds capture it weakly, so they do not keep it alive.
    std::weak_ptr<Connection> weak = connection;
    connection->limitBacklog(queued, Backlog::StopReading, "rpc");
    connection->start(
        [this, pending, weak](const char *data, std::size_t n) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // Recorded before parsing, so received() also holds partial frames and refused
                // requests.
                received_.add(data, n);
            }
            pending->append(data, n);
            // The requests are answered one at a time, each once the answer before it is queued:
            // the connection is read again once all of them are.
            if (auto c = weak.lock())
                c->sendAsRead([this, pending, weak](Outgoing &answer) {
                    const auto self = weak.lock();
                    return self && answerNext(self, *pending, answer);
                });
        },
        [] {});
}

bool RpcService::answerNext(const std::shared_ptr<Connection> &connection, std::string &pending,
                            Outgoing &answer)
{
    RpcRequest request;
    char kind = 0;
    // A frame that yields no reply (silence, close, reset, exception) moves on to the next; a
    // closed connection ends the loop.
    while (connection->isOpen()) {
        if (!takeFrame(pending, request.payload, kind, &request.frame))
            break;
        try {
            if (handle(connection, std::move(request), answer))
                return true;
        } catch (const std::exception &e) {
            notice("rpc", std::string("dropped a request: ") + e.what());
        }
        // request was moved into handle; reassign before reusing it.
        request = RpcRequest{};
    }
    // Checked only once no complete frame is left: the unfinished head already claims more than
    // the limit.
    if (connection->isOpen() && frameTooLong(pending, limits::kRequestBytes)) {
        notice("rpc",
               "a frame longer than " + std::to_string(limits::kRequestBytes) + " bytes: connection closed");
        pending.clear();
        connection->close();
    }
    return false;
}

RpcReply RpcService::answerFor(const RpcRequest &request)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto queued = queued_.find(request.method);
    // One-time replies go first, oldest first, before the standing handler.
    if (queued != queued_.end() && !queued->second.empty()) {
        RpcReply reply = std::move(queued->second.front());
        queued->second.pop_front();
        return reply;
    }
    auto handler = handlers_.find(request.method);
    // A request without a text method has method "", which finds no handler unless "" was
    // scripted.
    if (handler == handlers_.end())
        return RpcReply::withError(-32601, "Method not found");
    // A handler that cannot take the request's params answers as the controller does; one that
    // fails otherwise answers an internal error, and the service goes on either way.
    try {
        return handler->second(request);
    } catch (const json::exception &) {
        return RpcReply::withError(-32602, "Invalid params");
    } catch (const std::invalid_argument &) {
        return RpcReply::withError(-32602, "Invalid params");
    } catch (const std::exception &e) {
        notice("rpc", request.method + " failed: " + e.what());
        return RpcReply::withError(-32603, "Internal error");
    }
}

namespace {
// Why the request cannot be answered by its method: "" when it can.
std::string refusal(const RpcRequest &request, bool tooDeep)
{
    if (tooDeep)
        return "nested deeper than " + std::to_string(limits::kNesting) + " levels";
    // A missing method passes here and reaches answerFor with method "", answered -32601.
    if (request.object.is_object() && request.object.contains("method") &&
        !request.object["method"].is_string())
        return "a method that is not a text";
    return "";
}
} // namespace

bool RpcService::handle(const std::shared_ptr<Connection> &connection, RpcRequest request, Outgoing &answer)
{
    bool tooDeep = false;
    // parseJsonText sets tooDeep; text that is not JSON leaves object discarded, which is not an
    // object, so method, id and params stay empty.
    request.object = parseJsonText(request.payload, tooDeep);
    json id;
    if (request.object.is_object()) {
        const auto method = request.object.find("method");
        if (method != request.object.end() && method->is_string())
            request.method = method->get<std::string>();
        const auto found = request.object.find("id");
        if (found != request.object.end()) {
            // An id that lost a part of its nesting is not the client's: answer under null.
            if (!tooDeep || found->is_primitive())
                id = *found;
            // Only text ids are copied here; a numeric id still goes back through `id`.
            if (found->is_string())
                request.id = found->get<std::string>();
        }
        const auto params = request.object.find("params");
        request.hasParams = params != request.object.end();
        if (request.hasParams)
            request.params = *params;
    }
    std::function<void(const RpcRequest &)> observer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The history charges the frame, the text and the parsed values, so a byte limit bounds
        // all of them.
        const std::size_t size = request.frame.size() + request.payload.size() + footprint(request.object) +
                                 footprint(request.params);
        requests_.add(request, size);
        // Called outside the lock, so an observer may call service methods that lock mutex_
        // without deadlocking.
        observer = observer_;
    }
    changed_.notify_all();
    if (observer)
        observer(request);

    // Refused requests are still recorded and observed above.
    const std::string refused = refusal(request, tooDeep);
    if (!refused.empty())
        notice("rpc", "refused a request: " + refused);
    const RpcReply reply =
        refused.empty() ? answerFor(request) : RpcReply::withError(-32600, "Invalid Request");
    // For silence answerNext goes on to the next frame; after a close or reset its isOpen loop
    // ends.
    switch (reply.action) {
    case RpcReply::Action::Silence:
        return false;
    case RpcReply::Action::Close:
        connection->close();
        return false;
    case RpcReply::Action::Reset:
        connection->reset();
        return false;
    case RpcReply::Action::Reply:
        break;
    }
    answer = answerOf(reply, id);
    return true;
}

} // namespace fake
