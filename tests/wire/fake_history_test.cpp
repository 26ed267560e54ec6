// What the fake controller's services keep of what they receive: everything by default (tests read
// it back), or a window of the latest messages and bytes (the program, which runs for as long as
// its user likes). Counts, and the waits on them, cover everything either way.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <asio.hpp>
#include <nlohmann/json.hpp>

#include "fake_controller/fake_controller.h"

namespace wire {
namespace fake_history_test {
namespace {

using namespace std::chrono_literals;
using fake::History;
using json = nlohmann::json;

// Ten messages, more than the window of three kept below, so the window case drops the first seven
// while the full history keeps all ten.
constexpr std::size_t kSent = 10;

/// Everything, and a window smaller than what is sent (in messages and in bytes).
const History kHistories[] = {History::everything(), History::window(3, 64)};

/// The last `count` of `all` (all of them when there are fewer).
template <class T>
std::vector<T> lastOf(const std::vector<T> &all, std::size_t count)
{
    // Builds the tail from an iterator range, and min keeps its start inside the vector: 3 of 10
    // starts at index 7, and a count above the size starts at the beginning.
    return {all.end() - static_cast<std::ptrdiff_t>(std::min(count, all.size())), all.end()};
}

std::string lastOf(const std::string &all, std::size_t count)
{
    // The same cut for bytes: the last 5 of "abcdefg" are "cdefg", and a count at or above the
    // length keeps the whole string.
    return all.substr(all.size() - std::min(count, all.size()));
}

/// A plain client that writes each message on its own and reads nothing.
class Sender
{
public:
    // Connects at once and blocks until it is done, and every later write blocks as well, so the
    // io_context is never run.
    explicit Sender(std::uint16_t port) : socket_(io_)
    {
        socket_.connect({asio::ip::address_v4::loopback(), port});
    }
    void send(const std::string &bytes)
    {
        asio::write(socket_, asio::buffer(bytes));
        // Records the bytes only after the whole buffer was written, so all() is exactly the
        // stream the service should have received, in order.
        all_ += bytes;
    }
    /// Every byte sent so far.
    const std::string &all() const { return all_; }

private:
    // io_ must come before socket_: members are built in declaration order and socket_ takes io_
    // in its constructor, and they are destroyed in reverse, so the socket goes first.
    asio::io_context io_;
    asio::ip::tcp::socket socket_;
    std::string all_;
};

std::string describe(const History &history)
{
    // Only the message count tells the everything history apart from a window; the text names the
    // case in the SCOPED_TRACE output.
    return history.messages == History::kAll
               ? std::string("everything")
               : "the last " + std::to_string(history.messages) + " and " + std::to_string(history.bytes) + " bytes";
}

TEST(FakeHistory, RpcServiceKeepsItsHistoryAndCountsEveryRequest)
{
    for (const History &history : kHistories) {
        SCOPED_TRACE(describe(history));
        fake::RpcService rpc;
        rpc.keepHistory(history);
        Sender client(rpc.port());
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < kSent; ++i) {
            ids.push_back(std::to_string(i));
            const json request = {{"id", ids.back()}, {"jsonrpc", "2.0"}, {"method", i % 2 ? "odd" : "even"}};
            client.send(fake::frame(request.dump()));
        }
        // Waits on the count, not on the kept list, because the count covers every request even
        // when the window has dropped the older ones.
        ASSERT_TRUE(rpc.waitForRequests(kSent, 10s));

        EXPECT_EQ(rpc.requestCount(), kSent);
        std::vector<std::string> kept;
        for (const auto &request : rpc.requests())
            kept.push_back(request.id);
        EXPECT_EQ(kept, lastOf(ids, history.messages));
        // Even ids are 0, 2, 4, 6 and 8; the last is 8, which is also inside the three-message
        // window (7, 8, 9).
        EXPECT_EQ(rpc.last("even").id, "8");
        EXPECT_EQ(rpc.received(), lastOf(client.all(), history.bytes));

        rpc.clearRequests();
        EXPECT_EQ(rpc.requestCount(), 0u);
        EXPECT_TRUE(rpc.requests().empty());
        EXPECT_EQ(rpc.received(), "");
    }
}

TEST(FakeHistory, RtdeServiceKeepsItsHistoryAndEveryAnnouncementInIt)
{
    // The announcement, type 100, goes out first, so a window of three drops it from records(),
    // yet announcements() must still hold it.
    const json recipe = {{"chanel", 1}, {"to_server", true}, {"segments", {"input_int_registers_0"}}};
    for (const History &history : kHistories) {
        SCOPED_TRACE(describe(history));
        fake::RtdeService rtde(fake::RtdeService::Transport::Tcp);
        rtde.keepHistory(history);
        Sender client(rtde.port());
        std::vector<json> values = {json::array({100, recipe})};
        client.send(fake::RtdeService::encode(values.back()));
        for (std::size_t i = 1; i < kSent; ++i) {
            values.push_back(json::array({1, i}));
            client.send(fake::RtdeService::encode(values.back()));
        }
        ASSERT_TRUE(rtde.waitForRecords(kSent, 10s));

        EXPECT_EQ(rtde.recordCount(), kSent);
        std::vector<json> kept;
        for (const auto &record : rtde.records())
            kept.push_back(record.value);
        EXPECT_EQ(kept, lastOf(values, history.messages));
        EXPECT_EQ(rtde.announcements(), std::vector<json>{recipe}) << "announcements are kept apart";
        EXPECT_EQ(rtde.received(), lastOf(client.all(), history.bytes));

        rtde.clearReceived();
        EXPECT_EQ(rtde.recordCount(), 0u);
        EXPECT_TRUE(rtde.records().empty());
        EXPECT_TRUE(rtde.announcements().empty());
        EXPECT_EQ(rtde.received(), "");
    }
}

TEST(FakeHistory, ScriptServiceKeepsItsHistoryAndCountsEveryByte)
{
    for (const History &history : kHistories) {
        SCOPED_TRACE(describe(history));
        fake::ScriptService script;
        script.keepHistory(history);
        Sender client(script.port());
        std::vector<std::string> scripts;
        for (std::size_t i = 0; i < kSent; ++i) {
            scripts.push_back("x = " + std::to_string(i));
            client.send(scripts.back() + fake::kScriptEnd);
        }
        ASSERT_TRUE(script.waitForScripts(kSent, 10s));
        // A script is counted at its end marker; waiting for every byte as well makes sure
        // received() is complete before it is compared.
        ASSERT_TRUE(script.waitForBytes(client.all().size(), 10s));

        EXPECT_EQ(script.scripts(), lastOf(scripts, history.messages));
        EXPECT_EQ(script.received(), lastOf(client.all(), history.bytes));

        script.clear();
        EXPECT_TRUE(script.scripts().empty());
        EXPECT_EQ(script.received(), "");
        // Clearing also resets the byte count, so even a wait for one byte fails when given no
        // time.
        EXPECT_FALSE(script.waitForBytes(1, 0ms));
    }
}

TEST(FakeHistory, AnEarlierHistoryIsCutToANewWindow)
{
    fake::ScriptService script;
    Sender client(script.port());
    for (const char *text : {"a = 1", "b = 2", "c = 3"})
        client.send(std::string(text) + fake::kScriptEnd);
    ASSERT_TRUE(script.waitForScripts(3, 10s));
    // Cuts a history taken while everything was kept: one script is left, and the last five bytes
    // are "3" and the four-byte end marker.
    script.keepHistory(History::window(1, 5));
    EXPECT_EQ(script.scripts(), std::vector<std::string>{"c = 3"});
    EXPECT_EQ(script.received(), "3\r\n\r\n");
    // Cutting keeps the count at three, so a wait for three returns at once.
    EXPECT_TRUE(script.waitForScripts(3, 0ms)) << "the count stays";
}

} // namespace
} // namespace fake_history_test
} // namespace wire
