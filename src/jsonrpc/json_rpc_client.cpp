#include "jsonrpc/json_rpc_client.h"

#include <limits>
#include <mutex>
#include <random>

#include "foundation/fork_locks.h"
#include "foundation/json_number.h"
#include "foundation/json_text.h"

namespace jsonrpccxx {

JsonRpcException::JsonRpcException(int code, const std::string &message)
    : code_(code), message_(message), text_(std::to_string(code) + ": " + message)
{
}

JsonRpcException::JsonRpcException(int code, const std::string &message, const json &data)
    : code_(code), message_(message), data_(data),
      text_(std::to_string(code) + ": " + message + ", data: " + data.dump())
{
}

JsonRpcException JsonRpcException::fromJson(const json &error)
{
    const auto code = error.find("code");
    const auto message = error.find("message");
    // The parser stores non-negative numbers as unsigned, so only negative codes pass the type
    // test. A code must also fit an int ("-0" parses as a signed 0): a failure never reads as 0.
    if (code != error.end() && code->is_number_integer() && !code->is_number_unsigned() &&
        message != error.end() && message->is_string()) {
        const auto wide = code->get<json::number_integer_t>();
        if (wide < 0 && wide >= std::numeric_limits<int>::min()) {
            const int c = static_cast<int>(wide);
            const auto data = error.find("data");
            if (data != error.end())
                return JsonRpcException(c, message->get<std::string>(), *data);
            return JsonRpcException(c, message->get<std::string>());
        }
    }
    return JsonRpcException(
        -32603, R"(invalid error response: "code" (negative number) and "message" (string) are required)");
}

namespace {

// Appends `text` as a JSON string, as dump() writes it: plain printable ASCII as it is, anything
// else through the library (escapes, and type_error 316 for invalid UTF-8).
void appendString(std::string &out, const std::string &text)
{
    for (const char c : text) {
        if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') {
            out += json(text).dump();
            return;
        }
    }
    out += '"';
    out += text;
    out += '"';
}

// The request text exactly as dump() of the request object would write it (members in name
// order, compact), written directly: building the object first cost a map and a copy of the
// parameters on every call.
std::string requestText(const id_type &id, const std::string &method, const json &params)
{
    std::string text;
    text.reserve(64 + method.size());
    text += "{\"id\":";
    if (const auto *name = std::get_if<std::string>(&id))
        appendString(text, *name);
    else
        text += std::to_string(std::get<int>(id));
    text += ",\"jsonrpc\":\"2.0\",\"method\":";
    appendString(text, method);
    if ((params.is_object() || params.is_array()) && !params.empty()) {
        text += ",\"params\":";
        text += params.dump();
    }
    text += '}';
    return text;
}

// True when `reply` names a request id that is not ours: a late answer to an earlier request.
bool answersAnotherRequest(const json &reply, const id_type &ours)
{
    if (!reply.is_object())
        return false;
    const auto id = reply.find("id");
    if (id == reply.end())
        return false;
    if (id->is_string()) {
        const auto *text = std::get_if<std::string>(&ours);
        return !text || id->get_ref<const std::string &>() != *text;
    }
    if (id->is_number()) {
        const auto *number = std::get_if<int>(&ours);
        return !number || *id != json(*number);
    }
    return false;
}

id_type replyId(const json &id)
{
    if (id.is_string())
        return id.get<std::string>();
    return kest::jsonToInteger<int>(id); // a fraction is cut; a number beyond int fails
}

} // namespace

JsonRpcReply JsonRpcClient::call(const id_type &id, const std::string &method, const json &params)
{
    const std::string text =
        requestText(id, method, params); // throws type_error 316 on invalid UTF-8, before sending

    // One captured pointer keeps the filter within std::function's own storage: no allocation.
    struct
    {
        const id_type &ours;
        json reply;
        bool parsed = false;
        bool accepted = false;
    } got{id, json(), false, false};
    const std::string replyText = connector_.Send(text, [&got](const char *payload, std::size_t length) {
        json candidate = kest::parseJsonText(payload, payload + length, /*allowExceptions=*/false);
        const bool ok = !candidate.is_discarded();
        const bool mine = !ok || !answersAnotherRequest(candidate, got.ours);
        // The connector returns the last frame accepted in a read: a refused frame behind it in
        // the same read must not replace it.
        if (mine || !got.accepted) {
            got.reply = std::move(candidate);
            got.parsed = ok;
        }
        got.accepted = got.accepted || mine;
        return mine;
    });
    json &reply = got.reply;
    const bool parsed = got.parsed;

    if (!parsed) {
        try {
            reply = kest::parseJsonText(replyText);
        } catch (const json::parse_error &e) {
            throw JsonRpcException(-32700, std::string("invalid JSON response from server: ") + e.what());
        }
    }

    if (reply.is_object()) {
        const auto error = reply.find("error");
        if (error != reply.end()) {
            if (error->is_object())
                throw JsonRpcException::fromJson(*error);
            if (error->is_string())
                throw JsonRpcException(-32603, error->get<std::string>());
        }
        const auto result = reply.find("result");
        const auto rid = reply.find("id");
        if (result != reply.end() && rid != reply.end())
            return JsonRpcReply{replyId(*rid), std::move(*result)};
    }
    throw JsonRpcException(-32603, R"(invalid server response: neither "result" nor "error" fields found)");
}

std::string generateRequestId()
{
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::mutex &mutex = kest::fork_locks::requestIds;
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, 61);

    std::string id;
    id.reserve(18);
    std::lock_guard<std::mutex> lock(mutex);
    for (int step = 0; step < 8; ++step) {
        if (step == 4 || step == 6)
            id.push_back('-');
        id.push_back(kDigits[pick(generator)]);
        id.push_back(kDigits[pick(generator)]);
    }
    return id;
}

} // namespace jsonrpccxx
