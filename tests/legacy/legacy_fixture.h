#pragma once

// What the legacy service's tests share: the texts it writes to the standard streams, virtual
// time for its sleeps, and a service next to a fake legacy controller.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fake_controller/legacy_controller.h"
#include "legacy/service/output_sink.h"
#include "legacy/service/service_impl.h"
#include "legacy/service/time_seam.h"
#include "rtde/rtde_seams.h"
#include "support/collected.h"
#include "support/wait.h"
#include "support/wire_table.h"

namespace legacy_test {

using json = nlohmann::json;

inline const double kNaN = std::numeric_limits<double>::quiet_NaN();
inline const double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.141592653589793;

/// Captures what the legacy layer writes to the standard output and error streams.
class OutputCapture
{
public:
    OutputCapture() : texts_(std::make_shared<Texts>())
    {
        // The sink shares the texts: a line that started before the capture ends may reach it after.
        previous_ = kest::legacy::setOutputSink(
            [texts = texts_](kest::legacy::Stream stream, const std::string &line) {
                std::lock_guard<std::mutex> lock(texts->mutex);
                (stream == kest::legacy::Stream::Out ? texts->out : texts->err) += line;
            });
    }
    ~OutputCapture() { kest::legacy::setOutputSink(std::move(previous_)); }
    OutputCapture(const OutputCapture &) = delete;
    OutputCapture &operator=(const OutputCapture &) = delete;

    std::string out() const
    {
        std::lock_guard<std::mutex> lock(texts_->mutex);
        return texts_->out;
    }
    std::string err() const
    {
        std::lock_guard<std::mutex> lock(texts_->mutex);
        return texts_->err;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(texts_->mutex);
        texts_->out.clear();
        texts_->err.clear();
    }

private:
    struct Texts
    {
        std::mutex mutex;
        std::string out, err;
    };
    std::shared_ptr<Texts> texts_;
    kest::legacy::OutputSink previous_;
};

/// Virtual time for the legacy layer: a sleep returns at once, moves the clock and is recorded.
/// `onSleep` (when set) runs inside each sleep, e.g. to let something happen meanwhile.
class VirtualTime
{
public:
    VirtualTime()
    {
        kest::legacy::TimeSeam seam;
        seam.now = [this] {
            std::lock_guard<std::mutex> lock(mutex_);
            return start_ + elapsed_;
        };
        seam.sleep = [this](std::chrono::milliseconds duration) {
            std::function<void(std::size_t)> hook;
            std::size_t index;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                sleeps_.push_back(duration);
                elapsed_ += duration;
                index = sleeps_.size() - 1;
                hook = onSleep;
            }
            if (hook)
                hook(index);
        };
        previous_ = kest::legacy::setTimeSeam(std::move(seam));
    }
    ~VirtualTime() { kest::legacy::setTimeSeam(std::move(previous_)); }
    VirtualTime(const VirtualTime &) = delete;
    VirtualTime &operator=(const VirtualTime &) = delete;

    std::vector<std::chrono::milliseconds> sleeps() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return sleeps_;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sleeps_.clear();
    }
    /// The time slept (or advanced) since the seam was installed.
    std::chrono::milliseconds elapsed() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return elapsed_;
    }

    /// Lets `duration` of virtual time pass outside a sleep, as on a machine that is slow between
    /// two sleeps.
    void advance(std::chrono::milliseconds duration)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        elapsed_ += duration;
    }

    /// Called with the number of the sleep (from 0); set it before the operation that sleeps.
    std::function<void(std::size_t)> onSleep;

private:
    mutable std::mutex mutex_;
    kest::legacy::Clock::time_point start_ = kest::legacy::Clock::now();
    std::chrono::milliseconds elapsed_{0};
    std::vector<std::chrono::milliseconds> sleeps_;
    kest::legacy::TimeSeam previous_;
};

/// A joint limit of the move profile (degrees per second, or per second squared) as the joint
/// commands carry it: radians.
inline double radians(double degrees) { return degrees * kPi / 180.0; }

/// The value a member of the service holds: a plain one's, an atomic's, or a guarded one's copy.
template <class T>
T plainValue(const T &member)
{
    return member;
}
template <class T>
T plainValue(const std::atomic<T> &member)
{
    return member.load();
}
template <class T>
T plainValue(const kest::legacy::Guarded<T> &member)
{
    return member.get();
}

/// `count` sleeps of `ms` milliseconds each.
inline std::vector<std::chrono::milliseconds> sleepsOf(std::size_t count, int ms)
{
    return std::vector<std::chrono::milliseconds>(count, std::chrono::milliseconds(ms));
}

/// Values handed over from the polling thread, waited for with a generous deadline (loaded
/// machines, sanitizers).
template <class T>
class Received : public support::Collected<T>
{
public:
    bool waitFor(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const
    {
        return support::waitUntil([&] { return this->size() >= count; }, timeout);
    }
};

/// The remote name of a method of the first robot ("rob1." + `method`).
inline std::string robotMethod(const std::string &method) { return "rob1." + method; }

using support::expectSent;

/// Sends one controller message, a warning with `code`, on the real-time message topic; false
/// when no client announced that topic.
inline bool sendControllerMessage(fake::LegacyController &controller, int code)
{
    const json message = {
        {"level", "WARNING"}, {"timestamp", 5}, {"code", code}, {"source", "c"}, {"args", json::array()}};
    return controller.sendOn("R1_message", json::array({json::array({message})}));
}

/// Waits of the real-time client generous enough for loaded machines and the sanitizers.
inline kest::ovra_sdk::rtde::Periods generousRealtimeWaits()
{
    kest::ovra_sdk::rtde::Periods periods;
    periods.loginWait = std::chrono::milliseconds(10000);
    periods.sendWait = std::chrono::milliseconds(5000);
    return periods;
}

/// Methods of the requests the controller received, in order.
inline std::vector<std::string> methodsOf(const fake::RpcService &rpc)
{
    std::vector<std::string> methods;
    for (const auto &request : rpc.requests())
        methods.push_back(request.method);
    return methods;
}

/// A legacy service next to a fake legacy controller, with its texts captured and its sleeps in
/// virtual time. The real-time client's waits are generous (seams set before the service exists).
struct ServiceFixture
{
    explicit ServiceFixture(fake::LegacyController::Options options = {}) : controller(std::move(options)) {}

    /// Logs in to the controller as a legacy application does.
    int login() { return service.robotServiceLogin("127.0.0.1", controller.basePort(), "user", "secret"); }
    ServiceInterface::Impl &impl() { return ServiceInterface::Impl::of(service); }

    kest::ovra_sdk::rtde::ScopedSeams seams{generousRealtimeWaits()};
    OutputCapture output;
    VirtualTime time;
    fake::LegacyController controller;
    ServiceInterface service;
};

/// A fixture whose real-time topics are not streamed by themselves: records come only when a
/// test sends them.
inline fake::LegacyController::Options quietRealtime()
{
    fake::LegacyController::Options options;
    options.autoStream = false;
    return options;
}

} // namespace legacy_test
