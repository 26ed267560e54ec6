#include "legacy/service/guard.h"

#include <string>

#include "legacy/service/output_sink.h"

namespace kest {
namespace legacy {

using namespace ovra_robot_namespace;

int mappedCode(int ovraCode) noexcept
{
    switch (ovraCode) {
    case -1:
    case -2:
        return ERR_SOCKET_DISCONNECT;
    case -3:
        return ERR_SOCKET_CONNECT;
    case -6:
        return ERR_REQUEST_TIMEOUT;
    case -7:
        return ERR_RESOLVE_RESPONSE;
    default:
        return ERR_SEND_REQUEST;
    }
}

namespace {
int codeAt(Boundary boundary) { return boundary == Boundary::Login ? ERR_SOCKET_CONNECT : ERR_FAILED; }
} // namespace

namespace detail {

int reportOvra(const common_interface::OvraException &e) noexcept
{
    writeLine(Stream::Err, e.what());
    return mappedCode(e.code());
}

int reportOther(const std::exception &e, Boundary boundary) noexcept
{
    writeLine(Stream::Err, e.what());
    return codeAt(boundary);
}

int reportUnknown(Boundary boundary) noexcept
{
    writeLine(Stream::Err, "unknown exception");
    return codeAt(boundary);
}

} // namespace detail
} // namespace legacy
} // namespace kest
