#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

namespace jsonrpccxx {

using json = nlohmann::json;

/// Decides whether a received frame answers the request in flight (false: discard, read on).
using ReplyFilter = std::function<bool(const char *payload, std::size_t length)>;

/// The byte link under the engine: sends one request text and returns the reply text.
class IClientConnector
{
public:
    virtual ~IClientConnector() = default;
    /// Returns the payload of the first non-empty reply frame.
    virtual std::string Send(const std::string &request) { return Send(request, ReplyFilter{}); }
    /// Returns the payload of the first non-empty frame that `isReply` accepts (all, when empty).
    virtual std::string Send(const std::string &request, const ReplyFilter &isReply) = 0;
};

/// A JSON-RPC "error" reply, or a reply that is not valid JSON-RPC.
class JsonRpcException : public std::exception
{
public:
    JsonRpcException(int code, const std::string &message);
    JsonRpcException(int code, const std::string &message, const json &data);

    /// The exception an "error" object describes; malformed objects give -32603.
    static JsonRpcException fromJson(const json &error);

    int Code() const noexcept { return code_; }
    int code() const noexcept { return code_; }
    const std::string &Message() const noexcept { return message_; }
    const json &Data() const noexcept { return data_; }
    const char *what() const noexcept override { return text_.c_str(); }

private:
    int code_;
    std::string message_;
    json data_;
    std::string text_;
};

using id_type = std::variant<int, std::string>;

struct JsonRpcReply
{
    id_type id;
    json result;
};

/// JSON-RPC 2.0 engine: one request object out, one reply object back.
class JsonRpcClient
{
public:
    explicit JsonRpcClient(IClientConnector &connector) : connector_(connector) {}
    virtual ~JsonRpcClient() = default;

    /// Sends `method` with `params` ("params" only when non-empty) and returns the reply.
    /// A reply carrying another request's id is discarded while the connector reads on.
    JsonRpcReply call(const id_type &id, const std::string &method, const json &params);

private:
    IClientConnector &connector_;
};

/// A fresh request id: 8, "-", 4, "-", 4 characters drawn from the 62 digits and letters.
std::string generateRequestId();

} // namespace jsonrpccxx
