/*
 * Unit tests for TopicRegistry, which hands out numbered channels from one free pool per direction
 * and tracks output recipes, subscribers and package counts per channel, and for the free function
 * rateThreshold. A Registry helper seeds the known names and folds take's result into one int.
 * Several tests run many calls on one registry, so each expectation depends on the pool order the
 * earlier calls left. Pools are compared whole against range and concat to pin that order.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "rtde/topic_registry.h"

using kest::common_interface::RtdeRecipe;
using kest::ovra_sdk::InputParser;
using kest::ovra_sdk::rtde::rateThreshold;
using kest::ovra_sdk::rtde::TopicRegistry;
using Taken = TopicRegistry::Taken;

namespace {

// Filled by iota, so range(3, 6) gives {3, 4, 5} and range(0, 100) is the full pool of a hundred
// channels.
std::vector<int> range(int from, int to) // [from, to)
{
    std::vector<int> values(static_cast<std::size_t>(to - from));
    std::iota(values.begin(), values.end(), from);
    return values;
}

// a is taken by value and b is appended to it, so concat(range(2, 100), {0}) gives 2 through 99
// followed by 0.
std::vector<int> concat(std::vector<int> a, const std::vector<int> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Names default to empty because a recipe with no segments passes the name check, as the
// UnknownName test shows.
RtdeRecipe recipe(bool toServer, std::vector<std::string> names = {}, double frequency = 50.0)
{
    RtdeRecipe r;
    r.to_server = toServer;
    r.segments = std::move(names);
    r.frequency = frequency;
    return r;
}

// A registry that knows the names "a" (input) and "q", "m_message" (output).
struct Registry : TopicRegistry
{
    // setGreeting supplies the names take checks against: "a" for the to-server direction, and "q"
    // and "R1_message" for the other direction.
    Registry() : TopicRegistry(true) { setGreeting(2, {{"a", 0}}, {{"q", 0}, {"R1_message", 1}}); }
    int take(bool toServer, int requested)
    {
        const auto taken = TopicRegistry::take(recipe(toServer), requested);
        // Success yields the channel, and a failure becomes -100 minus the status value, which
        // tests compare with -100 - Taken::PoolEmpty.
        return taken.status == Taken::Ok ? taken.chanel : -100 - static_cast<int>(taken.status);
    }
};

} // namespace

TEST(RtdeRegistry, FreshRegistryHasFullPoolsAndNoGreeting)
{
    TopicRegistry registry(false);
    EXPECT_EQ(registry.version(), -1);
    EXPECT_TRUE(registry.inputMap().empty());
    EXPECT_TRUE(registry.outputRecipes().empty());
    EXPECT_EQ(registry.pool(true), range(0, 100));
    EXPECT_EQ(registry.pool(false), range(0, 100));
}

TEST(RtdeRegistry, TakeGivesTheRequestedChannelOrTheFirstFree)
{
    struct Row
    {
        int requested;
        int expected;
    };
    Registry registry;
    // One registry through all rows: each row sees the pool the rows before it left.
    const std::vector<Row> rows = {{7, 7}, {7, 0}, {-1, 1}, {100, 2}, {150, 3}, {99, 99}, {5, 5}};
    for (const auto &row : rows)
        EXPECT_EQ(registry.take(false, row.requested), row.expected) << row.requested;
    EXPECT_EQ(registry.pool(true), range(0, 100)); // the other direction is untouched
    // Each successful output take registers one recipe keyed by its channel, seven here.
    EXPECT_EQ(registry.outputRecipes().size(), rows.size());
    EXPECT_EQ(registry.outputRecipes().at(99).chanel, 99);
}

TEST(RtdeRegistry, PoolRunsOutAfterAHundredChannels)
{
    Registry registry;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(registry.take(true, -1), i);
    // All hundred input channels are out, so requesting 3 is refused, while the output pool is
    // separate and still grants 3.
    EXPECT_EQ(registry.take(true, 3), -100 - Taken::PoolEmpty);
    EXPECT_EQ(registry.take(false, 3), 3);
}

TEST(RtdeRegistry, GivenBackChannelsQueueAtTheEnd)
{
    Registry registry;
    registry.take(false, 0);
    registry.take(false, 1);
    registry.remove(false, 0);
    // Taking 0 and 1 leaves 2 to 99. Giving 0 back appends it behind them rather than restoring
    // its old place, so the next free take returns 2.
    EXPECT_EQ(registry.pool(false), concat(range(2, 100), {0}));
    EXPECT_EQ(registry.take(false, -1), 2);

    registry.remove(false, 5);   // still free: not added twice
    registry.remove(false, 150); // not a pool channel: refused
    registry.remove(false, -1);
    registry.remove(false, 100); // the announcement channel never enters a pool
    // None of the four removes changed the pool.
    EXPECT_EQ(registry.pool(false), concat(range(3, 100), {0}));

    // A reset keeps the free channels' order and appends the missing ones.
    registry.reset();
    // Channels 1 and 2 were still taken, so reset appends them after 0 and drops every output
    // recipe.
    EXPECT_EQ(registry.pool(false), concat(concat(range(3, 100), {0}), {1, 2}));
    EXPECT_TRUE(registry.outputRecipes().empty());
}

TEST(RtdeRegistry, UnknownNameTakesNoChannel)
{
    Registry registry;
    // The direction is to-server, where only "a" is known, so "q" is reported as the unknown name.
    const auto taken = registry.TopicRegistry::take(recipe(true, {"a", "q"}), 4);
    EXPECT_EQ(taken.status, Taken::UnknownName);
    EXPECT_EQ(taken.unknownName, "q");
    EXPECT_EQ(registry.pool(true), range(0, 100));
    EXPECT_EQ(registry.TopicRegistry::take(recipe(false, {}), 4).status, Taken::Ok); // no names pass
}

TEST(RtdeRegistry, RemovingAnOutputTopicDropsItsSubscriber)
{
    Registry registry;
    int calls = 0;
    registry.subscribe(3, [&calls](InputParser &) { ++calls; });
    registry.subscribe(4, [&calls](InputParser &) { ++calls; });
    registry.subscribe(5, nullptr);
    EXPECT_NE(registry.subscriber(3), nullptr);
    EXPECT_EQ(registry.subscriber(5), nullptr); // an empty callable counts as none
    registry.remove(true, 3);
    // Removing input channel 3 leaves subscribers alone; only removing output channel 3 drops the
    // one on channel 3.
    EXPECT_NE(registry.subscriber(3), nullptr); // input topics have no subscribers
    registry.remove(false, 3);
    EXPECT_EQ(registry.subscriber(3), nullptr);
    EXPECT_NE(registry.subscriber(4), nullptr);
    registry.reset();
    EXPECT_EQ(registry.subscriber(4), nullptr);
}

TEST(RtdeRegistry, RatesCountPerChannelAndRestart)
{
    Registry registry;
    const auto taken = registry.TopicRegistry::take(recipe(false, {"q"}, 50.0), 2);
    registry.subscribe(2, [](InputParser &) {});
    registry.subscribe(9, [](InputParser &) {}); // subscribed without a recipe
    registry.countPackage(2);
    registry.countPackage(2);
    // takeRates lists one entry per channel with a recipe or a subscriber, here channel 2 then 9,
    // each with its package count.
    const auto rates = registry.takeRates();
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_EQ(rates[0].chanel, taken.chanel);
    EXPECT_EQ(rates[0].count, 2);
    EXPECT_EQ(rates[0].recipe.frequency, 50.0);
    EXPECT_EQ(rates[1].chanel, 9);
    EXPECT_EQ(rates[1].recipe.frequency, 0.0);
    EXPECT_EQ(registry.outputRecipes().count(9), 1u); // the check registers an empty recipe
    // The previous takeRates call restarted the count, so channel 2 reads 0.
    EXPECT_EQ(registry.takeRates()[0].count, 0);
    registry.remove(false, 2);
    // Removing output channel 2 leaves only channel 9, which now has the empty recipe.
    EXPECT_EQ(registry.takeRates().size(), 1u);
}

TEST(RtdeRegistry, RateThresholdRule)
{
    struct Row
    {
        double frequency;
        std::vector<std::string> segments;
        int threshold;
    };
    // The rows pin the rule: four times the frequency rounded up (0.1 gives 1, 62.6 gives 251),
    // zero for a zero or negative frequency or when "R1_message" is the only segment, and the int
    // maximum when the product exceeds it.
    const std::vector<Row> rows = {
        {50.0, {"q"}, 200}, {12.5, {"q"}, 50},          {0.1, {"q"}, 1},
        {0.0, {"q"}, 0},    {200.0, {"R1_message"}, 0}, {200.0, {"R1_message", "q"}, 800},
        {62.6, {}, 251},    {-5.0, {"q"}, 0},           {1e300, {"q"}, 2147483647},
    };
    for (const auto &row : rows)
        EXPECT_EQ(rateThreshold(recipe(false, row.segments, row.frequency)), row.threshold) << row.frequency;
}
