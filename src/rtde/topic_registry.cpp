/*
 * Tracks, under one mutex, the free channels of the input and output pools, the recipes taken on
 * them, the greeting's name maps, and the output subscribers with their package counters. Once
 * startLink binds a link generation, subscriber lookups and package counts for any other
 * generation are ignored. A reset returns every channel to its pool and drops all recipes and
 * subscribers. Dropped subscribers are moved into a local under the lock and destroyed after it.
 */
#include "rtde/topic_registry.h"

#include <algorithm>
#include <cmath>

namespace kest {
namespace ovra_sdk {
namespace rtde {

using Lock = std::lock_guard<std::mutex>;

TopicRegistry::TopicRegistry(bool countPackages) : countPackages_(countPackages) { reset(); }

void TopicRegistry::fillPool(std::vector<int> &pool)
{
    // Channels still free keep their order; the missing ones follow in ascending order.
    for (int chanel = 0; chanel < kPoolSize; ++chanel)
        giveBack(pool, chanel);
}

void TopicRegistry::giveBack(std::vector<int> &pool, int chanel)
{
    // Duplicates are skipped, so giving back a channel that is already free changes nothing.
    if (std::find(pool.begin(), pool.end(), chanel) == pool.end())
        pool.push_back(chanel);
}

void TopicRegistry::reset()
{
    // Declared before the lock, so the swapped-out subscribers are destroyed after the lock is
    // released.
    Subscribers dropped;
    Lock lock(mutex_);
    resetLocked(dropped);
}

void TopicRegistry::forgetLink()
{
    Subscribers dropped;
    Lock lock(mutex_);
    if (owner_ != 0)
        resetLocked(dropped);
}

void TopicRegistry::resetLocked(Subscribers &dropped)
{
    owner_ = 0;
    fillPool(inputPool_);
    fillPool(outputPool_);
    inputRecipes_.clear();
    outputRecipes_.clear();
    inputMap_.clear();
    outputMap_.clear();
    dropped.swap(subscribers_);
    version_ = -1;
    counters_.clear();
}

void TopicRegistry::setGreeting(int version, std::map<std::string, int> input,
                                std::map<std::string, int> output)
{
    // Leaves the owner, pools and recipes untouched; only startLink binds the registry to a link.
    Lock lock(mutex_);
    version_ = version;
    inputMap_ = std::move(input);
    outputMap_ = std::move(output);
}

void TopicRegistry::startLink(std::uint64_t link, int version, std::map<std::string, int> input,
                              std::map<std::string, int> output)
{
    Subscribers dropped;
    Lock lock(mutex_);
    // A registry already owned by any link, even the same one, is reset first, so its channels,
    // recipes and subscribers do not carry over.
    if (owner_ != 0)
        resetLocked(dropped);
    owner_ = link;
    version_ = version;
    inputMap_ = std::move(input);
    outputMap_ = std::move(output);
}

int TopicRegistry::version() const
{
    Lock lock(mutex_);
    return version_;
}

std::map<std::string, int> TopicRegistry::inputMap() const
{
    Lock lock(mutex_);
    return inputMap_;
}

std::map<std::string, int> TopicRegistry::outputMap() const
{
    Lock lock(mutex_);
    return outputMap_;
}

TopicRegistry::Taken TopicRegistry::take(RtdeRecipe recipe, int requested)
{
    Lock lock(mutex_);
    Taken taken;
    const auto &names = recipe.to_server ? inputMap_ : outputMap_;
    // Every segment must be known before a channel is taken, so an unknown name leaves the pool as
    // it was.
    for (const auto &segment : recipe.segments) {
        if (names.find(segment) == names.end()) {
            taken.status = Taken::UnknownName;
            taken.unknownName = segment;
            return taken;
        }
    }
    auto &pool = recipe.to_server ? inputPool_ : outputPool_;
    if (pool.empty()) {
        taken.status = Taken::PoolEmpty;
        return taken;
    }
    // The requested channel is taken if it is free, otherwise the first free one: with pool {3,
    // 5}, a request for 7 gets 3.
    auto at = std::find(pool.begin(), pool.end(), requested);
    if (at == pool.end())
        at = pool.begin();
    taken.chanel = *at;
    pool.erase(at);
    recipe.chanel = taken.chanel;
    (recipe.to_server ? inputRecipes_ : outputRecipes_)[taken.chanel] = std::move(recipe);
    return taken;
}

void TopicRegistry::remove(bool toServer, int chanel)
{
    std::shared_ptr<const Subscriber> dropped; // destroyed after the lock
    Lock lock(mutex_);
    // Only channels in range go back to the pool, while the recipe entry is erased whatever the
    // number.
    if (chanel >= 0 && chanel < kPoolSize)
        giveBack(toServer ? inputPool_ : outputPool_, chanel);
    (toServer ? inputRecipes_ : outputRecipes_).erase(chanel);
    if (!toServer) {
        const auto found = subscribers_.find(chanel);
        if (found != subscribers_.end()) {
            dropped = std::move(found->second);
            subscribers_.erase(found);
        }
        counters_.erase(chanel);
    }
}

std::map<int, RtdeRecipe> TopicRegistry::inputRecipes() const
{
    Lock lock(mutex_);
    return inputRecipes_;
}

std::map<int, RtdeRecipe> TopicRegistry::outputRecipes() const
{
    Lock lock(mutex_);
    return outputRecipes_;
}

std::vector<int> TopicRegistry::pool(bool toServer) const
{
    Lock lock(mutex_);
    return toServer ? inputPool_ : outputPool_;
}

void TopicRegistry::subscribe(int chanel, Subscriber callback)
{
    auto stored = std::make_shared<const Subscriber>(std::move(callback));
    Lock lock(mutex_);
    subscribers_[chanel].swap(stored); // the one replaced is destroyed after the lock
    // The counter restarts at zero on every subscribe, including one that replaces a subscriber.
    if (countPackages_)
        counters_[chanel] = 0;
}

std::shared_ptr<const Subscriber> TopicRegistry::subscriber(int chanel, std::uint64_t link) const
{
    Lock lock(mutex_);
    if (link != owner_)
        return nullptr;
    const auto found = subscribers_.find(chanel);
    if (found == subscribers_.end() || !*found->second)
        return nullptr;
    return found->second;
}

void TopicRegistry::countPackage(int chanel, std::uint64_t link)
{
    Lock lock(mutex_);
    if (link == owner_)
        counters_[chanel] += 1;
}

std::vector<TopicRegistry::Rate> TopicRegistry::takeRates()
{
    Lock lock(mutex_);
    std::vector<Rate> rates;
    rates.reserve(counters_.size());
    for (auto &counter : counters_) {
        // operator[] inserts an empty recipe for a counted channel that has none. Each call
        // reports the counts since the previous call and zeroes them.
        rates.push_back({counter.first, counter.second, outputRecipes_[counter.first]});
        counter.second = 0;
    }
    return rates;
}

int rateThreshold(const RtdeRecipe &recipe)
{
    const auto &segments = recipe.segments;
    const std::string suffix = "_message";
    // A recipe of one segment whose name ends in "_message" gets 0.
    if (segments.size() == 1 && segments[0].size() >= suffix.size() &&
        segments[0].compare(segments[0].size() - suffix.size(), suffix.size(), suffix) == 0)
        return 0;
    // This is 80 percent of the records expected in 5 seconds, rounded up: 125 Hz gives ceil(500)
    // = 500, and 0.3 Hz gives ceil(1.2) = 2.
    const double expected = std::ceil(recipe.frequency * 5.0 * 0.8);
    // A rate no record count can reach never warns less than one that can.
    if (!(expected < 2147483647.0))
        return expected > 0 ? 2147483647 : 0;
    return expected > 0 ? static_cast<int>(expected) : 0;
}

} // namespace rtde
} // namespace ovra_sdk
} // namespace kest
