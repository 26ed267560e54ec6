#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "jsonrpc/package_parser.h"
#include "rtde/socket_io.h"

namespace kest {
namespace ovra_sdk {
namespace rtde {

/// Payloads above this are refused (kind-1 frames could announce up to 2 GiB): the link is
/// dropped, since the stream cannot be trusted after it.
constexpr std::size_t kMaxRecordBytes = 4u << 20;

/// One connected (TCP, local) or bound (UDP) socket. Whoever ends a link shuts it down and drops
/// it from the core; its descriptor closes when the last user lets go, so no thread ever polls or
/// reads a closed or reused descriptor.
struct Link
{
    Link(Descriptor descriptor, std::uint64_t number) : socket(std::move(descriptor)), generation(number)
    {
        renewParser();
    }

    /// A fresh frame parser: gives back the memory a large frame took.
    void renewParser()
    {
        parser = PackageParser();
        parser.setMaxLength(kMaxRecordBytes);
    }

    Descriptor socket;
    const std::uint64_t generation;
    sockaddr_storage peer{}; // UDP: the service's endpoint; its host is the only accepted sender
    socklen_t peerLength = 0;
    std::string early;      // bytes that came with the greeting: the first records
    bool readsWait = false; // reads wait for data (waitInReads); else the polling thread polls
    PackageParser parser;   // polling thread only
    /// Records read but not handed over because the client was logged out meanwhile: the first to
    /// go after the next login, ahead of what waits in the socket (polling thread only). At most
    /// what one read completed.
    std::deque<std::string> held;
};

} // namespace rtde
} // namespace ovra_sdk
} // namespace kest
