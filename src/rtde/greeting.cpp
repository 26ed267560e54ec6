/*
 * Takes the service's greeting off a link and turns it into registry contents. readGreeting
 * collects stream bytes up to the "}\n\n" terminator and returns any bytes after it separately.
 * datagramGreeting cuts a datagram's greeting at its first white space. parseGreeting checks the
 * JSON object and fills a Greeting, which applyGreeting passes on to the registry.
 */
#include "rtde/greeting.h"

#include <cctype>
#include <cerrno>
#include <map>
#include <string_view>
#include <poll.h>
#include <sys/socket.h>

#include <nlohmann/json.hpp>

#include "foundation/deadline_io.h"
#include "foundation/json_number.h"
#include "foundation/json_text.h"
#include "rtde/socket_io.h"

namespace kest {
namespace ovra_sdk {
namespace rtde {

using json = nlohmann::json;

namespace {

std::map<std::string, int> nameMap(const json &names)
{
    // Anything but an object still goes through the library's conversion, so the error thrown is
    // the library's own.
    if (!names.is_object())
        return names.get<std::map<std::string, int>>(); // throws "type must be object, but is ..."
    std::map<std::string, int> result;
    for (const auto &item : names.items())
        result.emplace(item.key(), jsonToInteger<int>(item.value()));
    return result;
}

} // namespace

Greeting parseGreeting(const std::string &text)
{
    // The whole text is parsed first; "protocol" is only checked to be text and is not kept.
    const json greeting = kest::parseJsonText(text);
    // A missing key reads as null, so the conversion below names what it found.
    const auto member = [&greeting](const char *key) -> json {
        if (!greeting.is_object())
            return greeting.at(key); // throws type error 304
        const auto found = greeting.find(key);
        return found == greeting.end() ? json() : *found;
    };
    (void)member("protocol").get<std::string>();
    Greeting parsed;
    parsed.version = jsonToInteger<int>(member("version"));
    parsed.input = nameMap(member("input"));
    parsed.output = nameMap(member("output"));
    return parsed;
}

void applyGreeting(const std::string &text, TopicRegistry &registry)
{
    // Parsing finishes before the registry is touched, so a greeting that throws leaves the
    // registry as it was.
    auto parsed = parseGreeting(text);
    registry.setGreeting(parsed.version, std::move(parsed.input), std::move(parsed.output));
}

std::error_code readGreeting(int fd, std::chrono::steady_clock::time_point deadline, std::string &greeting,
                             std::string &rest)
{
    static constexpr std::string_view end = "}\n\n";
    std::string data;
    char buffer[4096];
    for (;;) {
        if (!io::waitReady(fd, POLLIN, deadline))
            return std::make_error_code(std::errc::timed_out);
        // MSG_DONTWAIT keeps the read from blocking past the deadline; a retryable errno goes back
        // to the wait.
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0)
            return std::make_error_code(std::errc::connection_aborted);
        if (n < 0) {
            if (retryable(errno))
                continue;
            return lastError();
        }
        // The search restarts two bytes before the new data so a terminator split across reads is
        // still found: with 10 bytes held, it starts at 8.
        const std::size_t from = data.size() >= end.size() ? data.size() - (end.size() - 1) : 0;
        data.append(buffer, static_cast<std::size_t>(n));
        const auto at = data.find(end, from);
        if (at != std::string::npos) {
            greeting = data.substr(0, at + end.size());
            rest = data.substr(at + end.size());
            return {};
        }
        // The size cap is checked after the search, so a terminator in the chunk that crosses the
        // limit is still accepted.
        if (data.size() > kMaxGreetingBytes)
            return std::make_error_code(std::errc::message_size);
    }
}

std::string datagramGreeting(const char *data, std::size_t length)
{
    std::size_t end = 0;
    // Leading white space gives an empty string; a datagram without white space is returned whole.
    while (end < length && !std::isspace(static_cast<unsigned char>(data[end])))
        ++end;
    return std::string(data, end);
}

} // namespace rtde
} // namespace ovra_sdk
} // namespace kest
