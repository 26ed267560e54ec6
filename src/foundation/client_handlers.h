#pragma once

#include "foundation/forced_unwind.h"
#include "ovra_sdk/handlers.h"

#include <functional>
#include <mutex>
#include <string>

namespace kest {
namespace ovra_sdk {

/// The log and event handlers the user sets on a client. The user's thread sets them while a
/// request or a polling thread reads them, so each is copied out under a lock and called outside it.
class ClientHandlers
{
public:
    /// An empty handler is ignored: records keep going to the handler set before.
    void setLog(const LogHandler &handler)
    {
        if (!handler)
            return;
        std::lock_guard<std::mutex> lock(mutex_);
        log_ = handler;
    }

    LogHandler log() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return log_;
    }

    void setEvent(const EventHandler &handler)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        event_ = handler;
    }

    /// Calls the event handler, if one is set. An event is a notification: what the handler
    /// throws must not turn a disconnect into a crash or end a polling thread, so it stops here;
    /// `onFailure` (when given) hears its text.
    void emitEvent(int event, const std::function<void(const std::string &)> &onFailure = nullptr) const
    {
        EventHandler handler;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            handler = event_;
        }
        if (!handler)
            return;
        try {
            handler(event);
        } catch (const std::exception &e) {
            if (onFailure)
                onFailure(e.what());
        } catch (const ForcedUnwind &) {
            throw;
        } catch (...) {
            if (onFailure)
                onFailure("Unknown exception");
        }
    }

private:
    mutable std::mutex mutex_;
    LogHandler log_;
    EventHandler event_;
};

} // namespace ovra_sdk
} // namespace kest
