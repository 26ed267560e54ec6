#pragma once

// The topic registry of one real-time transport: the greeting's name maps and version, the free
// channel pools, the registered recipes of both directions, the subscribers and (over TCP) the
// per-channel package counters. Its own lock guards every table, so the polling thread and the
// caller's threads may use it at once; no user code ever runs under that lock (subscribers are
// destroyed after it).
//
// What the registry holds belongs to one link (its owner, by generation number), from the greeting
// that link brought until disconnect or the greeting of the next link: records read on any other
// link find no subscriber in it, and a new link's greeting forgets what an earlier one left.
// What was set while no link owned the registry (subscriptions before the first connect or after a
// disconnect) passes to the next link.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ovra_sdk/records.h"
#include "ovra_sdk/rtde_records.h"

namespace kest {
namespace ovra_sdk {
namespace rtde {

using common_interface::RtdeRecipe;
using Subscriber = std::function<void(InputParser &)>;

/// Channels 0..99 come from a pool per direction; 100 carries the announcements.
constexpr int kPoolSize = 100;
constexpr int kAnnounceChannel = 100;

class TopicRegistry
{
public:
    struct Rate
    {
        int chanel;
        int count;
        RtdeRecipe recipe;
    };

    /// What a take for setTopic found.
    struct Taken
    {
        enum Status
        {
            Ok,
            UnknownName,
            PoolEmpty
        } status = Ok;
        int chanel = -1;
        std::string unknownName;
    };

    explicit TopicRegistry(bool countPackages);

    /// Greeting maps and version cleared (-1), pools refilled, recipes, subscribers and
    /// counters cleared; no link owns the registry any more.
    void reset();
    /// reset, when a link owns the registry (it is left alone otherwise).
    void forgetLink();

    /// Sets the greeting; the owner does not change.
    void setGreeting(int version, std::map<std::string, int> input, std::map<std::string, int> output);
    /// The greeting of a new link, which owns the registry from now on: when an earlier link owned
    /// it, everything is reset first.
    void startLink(std::uint64_t link, int version, std::map<std::string, int> input,
                   std::map<std::string, int> output);
    int version() const;
    std::map<std::string, int> inputMap() const;
    std::map<std::string, int> outputMap() const;

    /// Checks the recipe's names against the map of its direction, takes `requested` if it is
    /// free (else the pool's first channel) and registers the recipe under it.
    Taken take(RtdeRecipe recipe, int requested);
    /// Gives a channel back (0..99 only; appended unless present), forgets its recipe and, for an
    /// output channel, its subscriber and counter.
    void remove(bool toServer, int chanel);

    std::map<int, RtdeRecipe> inputRecipes() const;
    std::map<int, RtdeRecipe> outputRecipes() const;
    std::vector<int> pool(bool toServer) const;

    void subscribe(int chanel, Subscriber callback);
    /// The channel's subscriber for a record read on `link` (0: a registry no link owns), or null
    /// when none (or an empty one) is stored or `link` does not own the registry.
    std::shared_ptr<const Subscriber> subscriber(int chanel, std::uint64_t link = 0) const;
    /// One more record of `link` dispatched on `chanel` (TCP only; not counted for another link).
    void countPackage(int chanel, std::uint64_t link = 0);
    /// Every counter with the output recipe of its channel (a channel without one gets an empty
    /// recipe registered, as the rate check always did), then sets the counters to 0.
    std::vector<Rate> takeRates();

private:
    static void fillPool(std::vector<int> &pool);
    static void giveBack(std::vector<int> &pool, int chanel);
    using Subscribers = std::map<int, std::shared_ptr<const Subscriber>>;
    /// Resets under the lock; the subscribers go to `dropped`, to be destroyed after it (their
    /// captures are user code).
    void resetLocked(Subscribers &dropped);

    const bool countPackages_;
    mutable std::mutex mutex_;
    std::uint64_t owner_ = 0; // generation of the link that owns the registry; 0: none
    int version_ = -1;
    std::map<std::string, int> inputMap_;
    std::map<std::string, int> outputMap_;
    std::vector<int> inputPool_;
    std::vector<int> outputPool_;
    std::map<int, RtdeRecipe> inputRecipes_;
    std::map<int, RtdeRecipe> outputRecipes_;
    Subscribers subscribers_;
    std::map<int, int> counters_;
};

/// The rate check's rule: a topic of frequency f should bring ceil(f * 5 * 0.8) records in 5 s;
/// a topic whose only segment is a "..._message" list brings what there is.
int rateThreshold(const RtdeRecipe &recipe);

} // namespace rtde
} // namespace ovra_sdk
} // namespace kest
