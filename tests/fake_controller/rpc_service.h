#pragma once

// The fake controller's JSON-RPC service: framed requests on loopback TCP or a local socket,
// every request recorded byte for byte (all of them, or the latest ones: history.h), replies
// scripted per method.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "history.h"
#include "limits.h"
#include "stream_server.h"

namespace fake {

using json = nlohmann::json;

/// One request as received.
struct RpcRequest
{
    std::string frame;   // the whole frame, header included
    std::string payload; // the request text
    json object;         // the parsed request (discarded when not JSON)
    std::string method;
    std::string id; // the "id" text ("" when absent or not a text)
    bool hasParams = false;
    json params;
    std::string paramsText() const { return hasParams ? params.dump() : std::string(); }
};

/// A reply's text made ahead, around the request's id: an answer given many times then costs a
/// few bytes of its own, its text after the id being shared (Outgoing::tail), not a JSON dump.
struct ReplyText
{
    std::string beforeId;
    std::string afterId;
    bool withId = true; // false: `afterId` is the whole text (a verbatim payload)
};

/// What the service does with one request.
struct RpcReply
{
    enum class Action
    {
        Reply,
        Silence,
        Close,
        Reset
    };
    Action action = Action::Reply;

    std::optional<json> result;          // {"id", "jsonrpc", "result"}
    std::optional<json> error;           // {"error", "id", "jsonrpc"}
    std::optional<std::string> payload;  // sent verbatim as the reply frame's payload
    std::optional<std::string> rawBytes; // written as they are, without a frame
    std::optional<json> id;              // answer under another id (default: the request's)
    std::vector<std::string> before;     // payloads of frames written ahead, in the same write
    std::chrono::milliseconds delay{0};
    std::size_t piece = 0;            // write the reply this many bytes at a time
    std::chrono::milliseconds gap{2}; // between pieces
    /// Made by prepare() from `result`, `error` or `payload`, which it then replaces.
    std::shared_ptr<const ReplyText> text;

    static RpcReply withResult(json value);
    static RpcReply withError(int code, const std::string &message);
    static RpcReply withErrorObject(json error);
    static RpcReply raw(std::string payload);
    static RpcReply bytes(std::string unframed);
    static RpcReply silence();
    static RpcReply close();
    static RpcReply reset();
    RpcReply &delayed(std::chrono::milliseconds by);
    RpcReply &inPieces(std::size_t bytes, std::chrono::milliseconds pause = std::chrono::milliseconds(2));
    RpcReply &withId(json replyId);
    RpcReply &after(std::string framePayload);
    /// Makes its text ahead (once for all the calls it answers); the reply's bytes stay the same.
    /// A value that cannot be written (invalid UTF-8) is left to fail each call, as it would.
    RpcReply &prepare();
};

using RpcHandler = std::function<RpcReply(const RpcRequest &)>;

class RpcService
{
public:
    /// Default answers: "SystemInfo.getInterfaceVersionCode" 22003, "getRobotNames" ["rob1"];
    /// any other method the JSON-RPC error -32601 "Method not found". Whatever is scripted, a
    /// request whose "method" is not a text or that nests deeper than limits.h allows is answered
    /// -32600 "Invalid Request" (under its id where that is a plain value), and a handler that
    /// throws answers -32602 "Invalid params" (a JSON type error or std::invalid_argument) or
    /// -32603 "Internal error". A frame longer than limits.h allows closes its connection.
    explicit RpcService(const ListenAt &at = ListenAt::tcp());
    ~RpcService();

    std::uint16_t port() const { return port_; }
    const std::string &path() const { return path_; }

    /// Answers every call of `method` so (replaces earlier answers for it).
    void on(const std::string &method, RpcReply reply);
    void on(const std::string &method, RpcHandler handler);
    /// Answers the next call of `method` so; queued answers go first, in order.
    void once(const std::string &method, RpcReply reply);
    /// Called for every request before it is answered (the executable logs through it).
    void onRequest(std::function<void(const RpcRequest &)> observer);

    /// What may wait for a client that does not read (default: limits.h's); a larger answer is
    /// dropped, whatever its delay or pieces. Tests that send larger answers raise it.
    void queueAtMost(std::size_t bytes);

    /// What the service keeps of the requests and bytes it receives (default: everything).
    void keepHistory(History history);

    /// The requests kept, oldest first.
    std::vector<RpcRequest> requests() const;
    /// Requests received since the last clearRequests, kept or not.
    std::size_t requestCount() const;
    /// The last kept request of `method`; throws when there is none.
    RpcRequest last(const std::string &method) const;
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    void clearRequests();
    /// Every byte received (the kept ones), on all connections, in order.
    std::string received() const;

    std::size_t connections() const;
    /// Whether every reply, delayed ones too, has been written on the open connections
    /// (Connection::written).
    bool written() const;
    /// Closes (or resets) every open connection.
    void dropConnections(bool reset = false);
    /// Stops accepting and closes every connection.
    void stop();

private:
    struct Session;
    void accept(std::shared_ptr<Connection> connection);
    /// Answers the next request of those `pending` holds: true with its reply in `answer`, false
    /// when none is left (a frame too long closes the connection).
    bool answerNext(const std::shared_ptr<Connection> &connection, std::string &pending, Outgoing &answer);
    /// Handles one request: true with the reply to queue in `answer` (with its delay and pieces),
    /// false when it was dealt with otherwise (silence, a close, a reset).
    bool handle(const std::shared_ptr<Connection> &connection, RpcRequest request, Outgoing &answer);
    RpcReply answerFor(const RpcRequest &request);

    mutable IoThread io_;
    std::unique_ptr<Listener> listener_;
    std::uint16_t port_ = 0;
    std::string path_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<std::string, RpcHandler> handlers_;
    std::map<std::string, std::deque<RpcReply>> queued_;
    std::function<void(const RpcRequest &)> observer_;
    Window<RpcRequest> requests_;
    ByteWindow received_;
    std::vector<std::weak_ptr<Connection>> connections_;
    std::size_t queuedBytes_ = limits::kQueuedBytes;
};

/// The answer the service sends for `reply` to a request with id `id`: the frames of
/// `reply.before`, then the reply's frame (or its raw bytes), with its delay and pieces.
Outgoing answerOf(const RpcReply &reply, const json &id);

} // namespace fake
