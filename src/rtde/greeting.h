#pragma once

// The service's greeting: how each transport takes it off the link and what it puts in the topic
// registry (the protocol version and the names of both directions).

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <system_error>

#include "rtde/topic_registry.h"

namespace kest {
namespace ovra_sdk {
namespace rtde {

/// A greeting that has not ended within this many bytes drops the link.
constexpr std::size_t kMaxGreetingBytes = 1u << 20;

/// What a greeting tells: the protocol version and the names of both directions.
struct Greeting
{
    int version = -1;
    std::map<std::string, int> input;
    std::map<std::string, int> output;
};

/// Reads a greeting object: "protocol" (text), "version" (int), "input" and "output" (objects of
/// ints). Throws the JSON library's errors for anything else.
Greeting parseGreeting(const std::string &text);

/// parseGreeting into the registry, which is changed only by a whole greeting.
void applyGreeting(const std::string &text, TopicRegistry &registry);

/// Reads a stream until "}\n\n": `greeting` is the text up to and with it, `rest` whatever came
/// after it (the first records). Fails with timed_out at the deadline, connection_aborted at end
/// of stream, message_size past kMaxGreetingBytes, or the read's own error.
std::error_code readGreeting(int fd, std::chrono::steady_clock::time_point deadline, std::string &greeting,
                             std::string &rest);

/// The greeting of a datagram: its text before the first white space.
std::string datagramGreeting(const char *data, std::size_t length);

} // namespace rtde
} // namespace ovra_sdk
} // namespace kest
