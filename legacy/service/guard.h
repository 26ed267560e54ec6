#pragma once

// The legacy code mapping: every legacy operation that reaches the controller runs its remote
// calls inside guarded() (or withRobot(), which also needs a login), and nowhere else is a remote
// failure turned into a legacy code.
//
//     return withRobot(d.robot, [&](RobotInterface &robot) {
//         return robot.getRobotManage()->poweron();
//     });
//
// A failure ends the operation at once, skipping its remaining steps: its text and a line end go
// to the standard error stream (output_sink.h) and the result is the legacy code of the failure.
// In a call that moves the arm and that a stop has ended (motion_call.h), every operation gives
// 10021 and writes no text, whatever its steps gave (an answer, a refusal, a reply late or of the
// wrong shape, a request kept back): what ended the call is the stop, no failure of its own.
//
// withRobot() holds the robot handle while its body runs, and a login to another controller is
// refused while anything holds it (login.cpp). An operation of several remote steps therefore takes
// the handle once, in one withRobot(), or, when its steps are operations of their own, in
// holdingRobot() around them.

#include <atomic>
#include <exception>
#include <memory>
#include <utility>

#if defined(__GLIBCXX__)
#  include <cxxabi.h>
#endif

#include "foundation/request_veto.h"
#include "legacy/service/guarded.h"
#include "ovra_sdk/legacy/records.h"
#include "ovra_sdk/ovra_exception.h"
#include "ovra_sdk/robot_interface.h"

namespace kest {
namespace legacy {

/// The legacy code of an OvraException code: -1 and -2 give 10004, -3 10003, -6 10007, -7 10010,
/// every other code (-4 and -5 among them, and the controller's own error codes) 10008.
int mappedCode(int ovraCode) noexcept;

/// Where a guarded operation stands, which decides the code of an exception other than
/// OvraException (a host text that is no numeric address, a malformed greeting, no memory).
enum class Boundary
{
    Login,     ///< the logins: 10003, "Socket connect failed."
    Operation, ///< every other operation: 10001, "Failed."
};

/// Writes `text`, the failure of an operation, and a line end to the standard error stream, unless
/// a stop ended the call that moves the arm on this thread (then nothing failed).
void writeFailure(const char *text) noexcept;

/// Whether a remote call that threw `e` may have been carried out all the same: it failed without
/// a refusal the controller could be read to give. That is a time-out, a lost link or an answer of
/// the wrong type (-1), and a reply that could not be read: no JSON (-32700), or neither a result
/// nor a well-formed error (-32603, which the controller's error given as a bare text shares: it is
/// taken the same way, on the safe side).
inline bool mayHaveTakenEffect(const common_interface::OvraException &e)
{
    return e.code() == -1 || e.code() == -32700 || e.code() == -32603;
}

namespace detail {
int reportOvra(const common_interface::OvraException &e) noexcept;
int reportOther(const std::exception &e, Boundary boundary) noexcept;
int reportUnknown(Boundary boundary) noexcept;
/// `result`, or 10021 when a stop ended the call that moves the arm on this thread.
int settled(int result) noexcept;

/// Test seam: when set, runs on an operation's thread just before withRobot() takes the service's
/// robot handle, so that a test can act between the steps of an operation of several steps (where
/// only holdingRobot() keeps the handle). Never set by the library.
inline std::atomic<void (*)()> beforeTakingRobot{nullptr};
} // namespace detail

/// Runs `body`, which returns the operation's result, and maps whatever it throws.
template <class Body>
int guarded(Body &&body, Boundary boundary = Boundary::Operation)
{
    try {
        return detail::settled(std::forward<Body>(body)());
    } catch (const common_interface::OvraException &e) {
        return detail::reportOvra(e);
    } catch (const RequestRefused &) {
        return ovra_robot_namespace::ERR_MOTION_INTERRUPTED;
#if defined(__GLIBCXX__)
    } catch (abi::__forced_unwind &) {
        throw; // a cancelled thread must finish unwinding
#endif
    } catch (const std::exception &e) {
        return detail::reportOther(e, boundary);
    } catch (...) {
        return detail::reportUnknown(boundary);
    }
}

/// As guarded(), for an operation on the first robot: without a successful login (no robot
/// interface) the result is 10004 and `body` does not run. `body` takes the RobotInterface.
template <class Body>
int withRobot(std::shared_ptr<common_interface::RobotInterface> robot, Body &&body,
              Boundary boundary = Boundary::Operation)
{
    if (!robot)
        return ovra_robot_namespace::ERR_SOCKET_DISCONNECT;
    return guarded([&] { return std::forward<Body>(body)(*robot); }, boundary);
}

/// As above, on the service's robot handle, which is taken (copied) here.
template <class Body>
int withRobot(const Guarded<std::shared_ptr<common_interface::RobotInterface>> &handle, Body &&body,
              Boundary boundary = Boundary::Operation)
{
    if (const auto hook = detail::beforeTakingRobot.load(std::memory_order_acquire))
        hook();
    return withRobot(handle.get(), std::forward<Body>(body), boundary);
}

/// Runs `body`, an operation made of several operations that each take the robot handle afresh
/// (withRobot), holding the handle, when there is one, for its whole run: a login to another
/// controller is refused meanwhile, so every step reaches the arm the first one reached. Maps
/// nothing and needs no login: the steps report their own failures.
template <class Body>
auto holdingRobot(std::shared_ptr<common_interface::RobotInterface> robot, Body &&body)
{
    const std::shared_ptr<common_interface::RobotInterface> held = std::move(robot);
    return std::forward<Body>(body)();
}

} // namespace legacy
} // namespace kest
