/*
 * Turns what a guarded operation throws into a legacy code: each report function writes the
 * failure text, picks a code from the exception or the boundary, and passes it through settled(),
 * which replaces it with ERR_MOTION_INTERRUPTED when a stop ended this thread's arm-moving call;
 * writeFailure then writes nothing.
 */
#include "legacy/service/guard.h"

#include <string>

#include "legacy/service/motion_call.h"
#include "legacy/service/output_sink.h"

namespace kest {
namespace legacy {

using namespace ovra_robot_namespace;

int mappedCode(int ovraCode) noexcept
{
    // Unlisted codes, the controller's own errors among them, fall to ERR_SEND_REQUEST.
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

void writeFailure(const char *text) noexcept
{
    if (!MotionCall::endedHere())
        writeLine(Stream::Err, text);
}

namespace {
int codeAt(Boundary boundary) { return boundary == Boundary::Login ? ERR_SOCKET_CONNECT : ERR_FAILED; }
} // namespace

namespace detail {

int reportOvra(const common_interface::OvraException &e) noexcept
{
    writeFailure(e.what());
    return settled(mappedCode(e.code()));
}

int reportOther(const std::exception &e, Boundary boundary) noexcept
{
    writeFailure(e.what());
    return settled(codeAt(boundary));
}

int reportUnknown(Boundary boundary) noexcept
{
    writeFailure("unknown exception");
    return settled(codeAt(boundary));
}

int settled(int result) noexcept { return MotionCall::endedHere() ? ERR_MOTION_INTERRUPTED : result; }

} // namespace detail
} // namespace legacy
} // namespace kest
