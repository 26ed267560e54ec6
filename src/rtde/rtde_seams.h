#pragma once

// Internal seams of the real-time transports, for tests: the local socket's path and the periods
// and deadlines that would make tests slow. Applications never change them; the defaults are the
// client's own. A transport reads the periods when it is constructed and the path at
// each connect.

#include <chrono>
#include <string>

namespace kest {
namespace ovra_sdk {
namespace rtde {

struct Periods
{
    std::chrono::milliseconds keepAliveTick{1000}; // ping timer; the third silent tick pings
    std::chrono::milliseconds rateCheck{5000};     // package-rate check
    std::chrono::milliseconds loginWait{1000};     // acknowledgement of a login
    std::chrono::milliseconds connectWait{10000};  // TCP and local connect
    std::chrono::milliseconds greetingWait{10000}; // greeting on every transport
    std::chrono::milliseconds sendWait{100};       // one record's send
};

constexpr const char *kLocalSocketPath = "/run/kest/rtde.socket";

Periods periods();
void setPeriods(const Periods &periods);
std::string localSocketPath();
void setLocalSocketPath(const std::string &path);

/// Sets seams for a scope and restores the previous ones after it.
class ScopedSeams
{
public:
    ScopedSeams(const Periods &periods, const std::string &path = kLocalSocketPath);
    ScopedSeams(const ScopedSeams &) = delete;
    ScopedSeams &operator=(const ScopedSeams &) = delete;
    ~ScopedSeams();

private:
    Periods periods_;
    std::string path_;
};

} // namespace rtde
} // namespace ovra_sdk
} // namespace kest
