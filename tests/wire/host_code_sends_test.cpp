// A send made by host code that runs inside the same thread's send of the same client (the Python
// module's wait check runs signal handlers in the SDK's waits: support/host_code.h). The waiting
// send is writing its frame or script, so the handler's send can neither go out inside it nor
// wait for it: it is refused at once, the waiting send goes on, and the service gets every text
// whole. Each send here waits for room because the service stops reading until the handler runs.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "rtde_fixture.h"
#include "script_fixture.h"
#include "support/host_code.h"
#include "support/watchdog.h"

namespace wire {
namespace host_code_sends_test {

using namespace std::chrono_literals;
using kest::ovra_sdk::OutputBuilder;

TEST(HostCodeSends, APublishFromAHandlerInAPublishIsRefused)
{
    const support::Watchdog watchdog("a publish inside a publish's wait", 120s);
    for (const Mode mode : {Mode::Tcp, Mode::Local}) {
        SCOPED_TRACE(modeName(mode));
        RtdeSetup s(mode);
        s.connectAndLogin();
        s.service.pauseReading(true);
        int nested = 0;
        const support::HostCode host;
        support::HostCode::arm([&] {
            s.service.pauseReading(false);
            nested = s.client.publish(2, [](OutputBuilder &b) { b.push(-1); });
        });
        // Records of about 54 kB until one waits for room: the handler runs in that wait.
        const std::vector<double> values(6000, 0.1);
        int sent = 0;
        while (nested == 0 && sent < 1000) {
            ASSERT_EQ(s.client.publish(1, [&](OutputBuilder &b) { b.push(sent).push(values); }), 0) << sent;
            ++sent;
        }
        EXPECT_EQ(nested, -1);
        EXPECT_EQ(s.log.count("RTDE send TIMEOUT"), 1u);
        ASSERT_TRUE(s.service.waitForRecords(static_cast<std::size_t>(sent), 30s));
        const auto records = s.service.records();
        ASSERT_EQ(records.size(), static_cast<std::size_t>(sent)) << "the handler's record did not go out";
        for (int i = 0; i < sent; ++i)
            EXPECT_EQ(records[static_cast<std::size_t>(i)].value.at(1), i) << "each record whole, in order";
    }
}

TEST_P(ScriptWire, ASendFromAHandlerInASendIsRefused)
{
    const support::Watchdog watchdog("a script send inside a send's wait", 120s);
    connectAndLogin();
    service->pauseReading();
    int nested = 0;
    const support::HostCode host;
    const auto handler = [&] {
        service->resumeReading();
        nested = client->sendString("handler = 1");
    };
    // Scripts of almost 1 MiB (the service's longest) until one waits for room. The first check of
    // each send is its script's scan for the terminator (a handler's script then goes out ahead of
    // it, whole); any later one comes while the script is written.
    std::vector<std::string> sent;
    while (nested == 0 && sent.size() < 100) {
        sent.push_back("part" + std::to_string(sent.size()) + " = \"" + std::string(1000000, 'x') + "\"");
        support::HostCode::arm(handler, 1);
        ASSERT_EQ(client->sendString(sent.back()), 0) << sent.size();
    }
    EXPECT_EQ(nested, -1);
    EXPECT_EQ(observer.count(std::string(t().writeFailed[0]) + "Device or resource busy"), 1u);
    EXPECT_TRUE(client->hasConnected()) << "the link stays";
    ASSERT_TRUE(service->waitForScripts(sent.size(), 30s));
    const auto scripts = service->scripts();
    ASSERT_EQ(scripts.size(), sent.size()) << "the handler's script did not go out";
    for (std::size_t i = 0; i < sent.size(); ++i)
        EXPECT_TRUE(scripts[i] == sent[i]) << "script " << i << " whole, in order";
}

} // namespace host_code_sends_test
} // namespace wire
