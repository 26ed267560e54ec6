#pragma once

// The motions one legacy call sends, so that a blocking call returns only once the arm stands,
// and the stops that end a call before its motion, or between its motions.
//
//     SentMotions sent(*this);             // where the call begins, before its preparation
//     const int r = guarded([&] {
//         ...
//         return sent.send([&] { return motion->moveLine(pose, a, v, r, 0.0); }) != 0 ? 10001 : 0;
//     });
//     return sent.finish(r, isBlock);
//
// The motion commands run inside a guard of their own, so that a step failing after a command
// that may have set the arm moving still comes to finish(), which waits for the arm first.

#include <mutex>

#include "foundation/request_veto.h"
#include "legacy/service/arrival_waits.h"
#include "legacy/service/guard.h"
#include "legacy/service/motion_call.h"
#include "legacy/service/service_impl.h"
#include "ovra_sdk/legacy/records.h"
#include "ovra_sdk/legacy/service_interface.h"
#include "ovra_sdk/ovra_exception.h"

namespace kest {
namespace legacy {

class SentMotions
{
public:
    /// Made where the call begins, before its preparation. `several`: the call sends several
    /// motions in turn (tracks, lists), which a stop ends whenever it comes while the call runs;
    /// a call of one motion ends by a stop only before its motion went out.
    explicit SentMotions(ServiceInterface &service, bool several = false)
        : service_(service), d_(ServiceInterface::Impl::of(service)), call_(d_, several)
    {
    }

    /// Sends one motion command: `command()` gives the controller's result (0: accepted), which is
    /// returned. A command that fails without the controller's answer while the link stays up (a
    /// time-out, a reply that cannot be read) may have set the arm moving: it counts as sent, and
    /// its failure is thrown on. Nothing is sent once a stop was made since the call began: 10021.
    template <class Command>
    int send(Command &&command)
    {
        lastSent_ = false;
        const std::lock_guard<std::recursive_mutex> gate(d_.motion_gate);
        if (call_.stopped())
            return ovra_robot_namespace::ERR_MOTION_INTERRUPTED;
        return sendNow(command);
    }

    /// Whether the last send() sent its command.
    bool lastSent() const { return lastSent_; }
    /// Whether a motion this call sent may still run.
    bool any() const { return any_; }
    /// The call has waited for the end of what it sent (as far as a wait can): finish() waits only
    /// for what is sent after this.
    void waited() { any_ = false; }
    /// Whether a stop ended this call: one of several motions, or one whose motion had not gone out.
    bool stopped() const { return call_.ended(); }

    /// The result of the call whose steps gave `result`. A blocking call that may have set the arm
    /// moving waits first: for a success by ServiceInterface::waitarrive (whose result is the
    /// call's), for a failure by waitAfterFailure(). A call that a stop ended gives 10021.
    int finish(int result, bool block)
    {
        if (stopped())
            result = ovra_robot_namespace::ERR_MOTION_INTERRUPTED;
        if (!block || !any_)
            return result;
        if (result != ovra_robot_namespace::ERR_SUCCESS)
            return waitAfterFailure(service_, result);
        const int waited = service_.waitarrive();
        return stopped() ? static_cast<int>(ovra_robot_namespace::ERR_MOTION_INTERRUPTED) : waited;
    }

private:
    template <class Command>
    int sendNow(Command &command)
    {
        lastSent_ = true;
        call_.sending();
        // It passed its check: a stop counted from now on waits for it (StopMade).
        const RequestVeto::Lifted checked;
        try {
            const int r = command();
            any_ = any_ || r == 0;
            return r;
        } catch (const common_interface::OvraException &e) {
            if (mayHaveTakenEffect(e) && linkUp(d_))
                any_ = true;
            throw;
        }
    }

    ServiceInterface &service_;
    ServiceInterface::Impl &d_;
    MotionCall call_;
    bool any_ = false;
    bool lastSent_ = false;
};

} // namespace legacy
} // namespace kest
