// The fake controller executable's legacy base port, as the examples and scripted sessions use it:
// a legacy service logs in to the printed port and meets the scenario's answers.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "legacy_fixture.h"
#include "support/fake_program.h"

using namespace legacy_test;

namespace {

std::string writeScenario(const json &scenario)
{
    char path[] = "/tmp/ovra_legacy_scenario_XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0)
        return "";
    const std::string text = scenario.dump();
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written ? path : "";
}

} // namespace

TEST(LegacyFakeExecutable, ServesTheLegacyBasePortWithTheScenario)
{
    const json scenario = {{"rpc",
                            {{"methods",
                              {{"rob1.RobotState.getRobotModeType",
                                {{"sequence", {{{"result", "PowerOn"}}}}, {"result", "Idle"}}}}}}}};
    const std::string scenarioPath = writeScenario(scenario);
    ASSERT_FALSE(scenarioPath.empty());
    const support::FakeProgram process(OVRA_FAKE_CONTROLLER_EXE,
                                       {"--legacy-port", "0", "--scenario", scenarioPath});
    const json ports = process.ports();
    std::remove(scenarioPath.c_str());
    ASSERT_TRUE(ports.contains("legacy_port"));
    EXPECT_TRUE(ports.contains("rpc_port"));
    const int base = ports["legacy_port"].get<int>();

    kest::ovra_sdk::rtde::ScopedSeams seams{generousRealtimeWaits()};
    OutputCapture output;
    VirtualTime time;
    ServiceInterface service;
    ASSERT_EQ(service.robotServiceLogin("127.0.0.1", base, "user", "secret"), 0);
    EXPECT_EQ(service.robotServiceRobotHandShake(true), 0);
    EXPECT_EQ(output.out(), "Robot power on failed!\npower on success!\nRobot start up success!\n");
    EXPECT_EQ(time.sleeps(), sleepsOf(1, 1000));
    // The control, IO and safety calls are answered too.
    std::string version;
    EXPECT_EQ(service.robotServiceGetServerVersionInfo(version), 0);
    EXPECT_EQ(version, "22003");
    ovra_robot_namespace::ToolPowerType supply = ovra_robot_namespace::TOOL_POWER_OUT_0V;
    EXPECT_EQ(service.robotServiceSetToolPowerVoltageType(ovra_robot_namespace::TOOL_POWER_OUT_24V), 0);
    EXPECT_EQ(service.robotServiceGetToolPowerVoltageType(supply), 0);
    EXPECT_EQ(supply, ovra_robot_namespace::TOOL_POWER_OUT_24V);
    EXPECT_EQ(service.robotServiceLogout(), 0);
}

TEST(LegacyFakeExecutable, SequenceThenVerbatimPayload)
{
    // The first id query meets the sequence, the next ones the verbatim text, which is no JSON: the
    // wait reads again until the answers have failed for 2 s.
    const json scenario = {{"rpc",
                            {{"methods",
                              {{"rob1.MotionControl.getExecId",
                                {{"sequence", {{{"result", -1}}}}, {"payload", "not JSON"}}}}}}}};
    const std::string scenarioPath = writeScenario(scenario);
    ASSERT_FALSE(scenarioPath.empty());
    const support::FakeProgram process(OVRA_FAKE_CONTROLLER_EXE,
                                       {"--legacy-port", "0", "--scenario", scenarioPath});
    const json ports = process.ports();
    std::remove(scenarioPath.c_str());
    const int base = ports.value("legacy_port", -1);
    ASSERT_GT(base, 0);

    kest::ovra_sdk::rtde::ScopedSeams seams{generousRealtimeWaits()};
    OutputCapture output;
    VirtualTime time;
    ServiceInterface service;
    ASSERT_EQ(service.robotServiceLogin("127.0.0.1", base, "user", "secret"), 0);
    EXPECT_EQ(service.waitarrive(), 10008);
    EXPECT_EQ(time.sleeps(), sleepsOf(41, 50));
    EXPECT_EQ(output.err().find("getExecId--32700"), 0u) << output.err();
    EXPECT_EQ(output.err().find("getExecId", 1), std::string::npos) << "reported once: " << output.err();
    EXPECT_EQ(service.robotServiceLogout(), 0);
}

TEST(LegacyFakeExecutable, GivenBasePortIsTaken)
{
    // Ask for a base whose two ports were free a moment ago.
    int base = 0;
    {
        fake::LegacyController probe;
        base = probe.basePort();
    }
    const support::FakeProgram process(OVRA_FAKE_CONTROLLER_EXE, {"--legacy-port", std::to_string(base)});
    EXPECT_EQ(process.port("legacy_port"), base);
}
