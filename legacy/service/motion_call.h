#pragma once

// The legacy calls that move the arm, and the stops that end them: which call runs on a thread,
// whether a stop ended it, and whether a stop of the service went on over some time.
//
//     const MotionCall call(d);          // where the call begins, before its preparation
//     ...                                // a stop made from now on ends it
//
//     const StopMade stop(d);            // robotMoveStop, robotMoveFastStop: before anything is sent
//
// The legacy guard asks MotionCall::endedHere() for every result and failure it reports: a call
// that a stop ended gives 10021 and writes no failure text, whatever its steps gave (guard.h).

#include <cstdint>
#include <mutex>

#include "foundation/request_veto.h"
#include "legacy/service/service_impl.h"

namespace kest {
namespace legacy {

/// One legacy call that may send motions, from its start: before its preparation (kinematics,
/// offsets, frames, the conversion of a list, loading). A stop made on the service from then on
/// ends the call before its next motion. A call made on the same thread while one of the same
/// service runs (a move to a target position runs a line move) is part of that one: it began when
/// that one began, and a motion it sends is that one's too.
///
/// Once a stop has ended the call, no request of it goes out any more (RequestVeto): its thread's
/// next request throws RequestRefused, which the guard turns into 10021. Only what must go out
/// still does, in a RequestVeto::Lifted scope: the waits for the arm, the undoing of what the call
/// set on the controller, the motion command that passed its check before the stop.
class MotionCall : public RequestVeto
{
public:
    class Apart;

    /// `several`: the call sends several motions in turn (tracks, lists), which a stop ends
    /// whenever it comes; a call of one motion ends by a stop only before its motion went out.
    explicit MotionCall(const ServiceInterface::Impl &d, bool several = false)
        : d_(d), outer_(innermost_), stopsAtStart_(d.stops_made), several_(several)
    {
        for (const MotionCall *call = outer_; call; call = call->outer_)
            if (&call->d_ == &d_)
                stopsAtStart_ = call->stopsAtStart_;
        innermost_ = this;
    }
    ~MotionCall() override { innermost_ = outer_; }

    /// Whether a stop was made on the service since the call began.
    bool stopped() const { return d_.stops_made != stopsAtStart_; }
    /// Whether a stop ended the call: one of several motions, or one whose motion had not gone out.
    bool ended() const { return stopped() && (several_ || !sentOne_); }
    /// The call's motion goes out now (and so does that of the calls of the service it is part of).
    void sending()
    {
        for (MotionCall *call = this; call; call = call->outer_)
            if (&call->d_ == &d_)
                call->sentOne_ = true;
    }

    /// Whether a stop ended the call running on the calling thread (the innermost one, outside an
    /// Apart scope): what it reports then is no failure of its own.
    static bool endedHere() { return innermost_ && innermost_->ended(); }

private:
    bool refuses() const override { return ended(); }

    const ServiceInterface::Impl &d_;
    MotionCall *const outer_;
    std::uint64_t stopsAtStart_;
    const bool several_;
    bool sentOne_ = false;
    // The calls running on this thread, innermost first. Trivially destructible: usable from any
    // thread until the process ends.
    static inline thread_local MotionCall *innermost_ = nullptr;
};

/// Code that runs inside a call on its thread but is no part of it: the application's log
/// function, a stop. Its requests go out, its calls begin afresh, and a stop that ended the call
/// around it decides none of its results.
class MotionCall::Apart
{
public:
    Apart() : around_(innermost_) { innermost_ = nullptr; }
    ~Apart() { innermost_ = around_; }
    Apart(const Apart &) = delete;
    Apart &operator=(const Apart &) = delete;

private:
    const RequestVeto::Lifted lifted_;
    MotionCall *const around_;
};

/// One stop made on the service (robotMoveStop, robotMoveFastStop), from before anything of it is
/// sent until its requests are done, apart from any call on its thread. It is counted first: no
/// call that sends motions sends one after it (MotionCall). A motion that passed its check before
/// the count is being sent under the gate; the stop waits for that one command, and no other
/// motion starts meanwhile, so a stop never waits behind a stream of them.
class StopMade
{
public:
    explicit StopMade(ServiceInterface::Impl &d) : d_(d)
    {
        ++d_.stops_made;
        const std::lock_guard<std::recursive_mutex> motionBeingSent(d_.motion_gate);
    }
    ~StopMade() { ++d_.stops_done; }
    StopMade(const StopMade &) = delete;
    StopMade &operator=(const StopMade &) = delete;

private:
    ServiceInterface::Impl &d_;
    const MotionCall::Apart apart_;
};

/// Whether a stop of `d` was going at some time since `done` was read from `d.stops_done`: then
/// the stop may have held the link (its requests are urgent and keep it).
inline bool stopWentOnSince(const ServiceInterface::Impl &d, std::uint64_t done)
{
    return d.stops_made != done;
}

} // namespace legacy
} // namespace kest
