// The real-time greeting, as the stream transports (text up to "}\n\n", capped) and the UDP
// transport (the datagram's text before its first white space) take it, applied to the topic
// registry, which then serves topics over the names it announced.
//
// Input: [mode] bytes received...
// A malformed greeting must fail with the JSON library's errors (connect passes them on), never
// otherwise.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "rtde/greeting.h"
#include "rtde/socket_io.h"
#include "rtde/topic_registry.h"

using namespace kest::ovra_sdk::rtde;

namespace {

// The greeting text of a stream transport, or false while it is incomplete. (Inputs stay far
// below the transports' cap of kMaxGreetingBytes.)
bool streamGreeting(const std::string &received, std::string &greeting)
{
    const auto at = received.find("}\n\n");
    if (at == std::string::npos)
        return false;
    greeting = received.substr(0, at + 3);
    return true;
}

void useRegistry(TopicRegistry &registry, std::uint8_t mode)
{
    (void)registry.version();
    for (const bool toServer : {true, false}) {
        RtdeRecipe recipe;
        recipe.to_server = toServer;
        recipe.frequency = mode;
        for (const auto &name : toServer ? registry.inputMap() : registry.outputMap())
            recipe.segments.push_back(name.first);
        const auto taken = registry.take(recipe, mode % 101);
        // A topic whose announcement failed stays taken; others are removed again.
        if (taken.status == TopicRegistry::Taken::Ok && !(mode & 0x80))
            registry.remove(toServer, taken.chanel);
        (void)rateThreshold(recipe);
    }
    registry.subscribe(mode % 101, [](kest::ovra_sdk::InputParser &) {});
    registry.countPackage(mode % 101);
    (void)registry.takeRates();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t mode = data[0];
    const std::string received(reinterpret_cast<const char *>(data + 1), size - 1);

    std::string greeting;
    if (mode & 1) {
        if (received.size() > kMaxDatagram)
            return 0;
        greeting = datagramGreeting(received.data(), received.size());
    } else if (!streamGreeting(received, greeting)) {
        return 0;
    }

    TopicRegistry registry(mode & 2);
    try {
        applyGreeting(greeting, registry);
    } catch (const nlohmann::json::exception &) {
        return 0;
    }
    useRegistry(registry, mode);
    return 0;
}
