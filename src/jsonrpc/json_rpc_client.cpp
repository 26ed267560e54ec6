#include "jsonrpc/json_rpc_client.h"

#include <mutex>
#include <random>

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
    // The parser stores non-negative numbers as unsigned, so only negative codes pass this test.
    if (code != error.end() && code->is_number_integer() && !code->is_number_unsigned() && message != error.end() &&
        message->is_string()) {
        const int c = code->get<int>();
        const auto data = error.find("data");
        if (data != error.end())
            return JsonRpcException(c, message->get<std::string>(), *data);
        return JsonRpcException(c, message->get<std::string>());
    }
    return JsonRpcException(-32603,
                            R"(invalid error response: "code" (negative number) and "message" (string) are required)");
}

namespace {

json requestObject(const id_type &id, const std::string &method, const json &params)
{
    json request = {{"method", method}, {"jsonrpc", "2.0"}};
    if (const auto *text = std::get_if<std::string>(&id))
        request["id"] = *text;
    else
        request["id"] = std::get<int>(id);
    if ((params.is_object() || params.is_array()) && !params.empty())
        request["params"] = params;
    return request;
}

// True when `reply` names a request id that is not ours: a late answer to an earlier request.
bool answersAnotherRequest(const json &reply, const json &ours)
{
    if (!reply.is_object())
        return false;
    const auto id = reply.find("id");
    return id != reply.end() && (id->is_string() || id->is_number()) && *id != ours;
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
    const json request = requestObject(id, method, params);
    const std::string text = request.dump(); // throws type_error 316 on invalid UTF-8, before sending
    const json &ours = request["id"];

    json reply;
    bool parsed = false;
    bool accepted = false;
    const std::string replyText = connector_.Send(text, [&](const char *payload, std::size_t length) {
        json candidate = kest::parseJsonText(payload, payload + length, /*allowExceptions=*/false);
        const bool ok = !candidate.is_discarded();
        const bool mine = !ok || !answersAnotherRequest(candidate, ours);
        // The connector returns the last frame accepted in a read: a refused frame behind it in
        // the same read must not replace it.
        if (mine || !accepted) {
            reply = std::move(candidate);
            parsed = ok;
        }
        accepted = accepted || mine;
        return mine;
    });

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
    static std::mutex mutex;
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
