/*
 * Checks the RuntimeMachine client over a fake JSON-RPC link. For each method it pairs three
 * things: the params text the client must send, the reply the fake returns, and a call that checks
 * how the client turns that reply into its result. These tables feed the shared ServiceWire suite.
 * The conversion tests drive expectConversions with many reply shapes for one method, listing for
 * each the value or the error text expected. They build the method name on the link from prefix
 * plus the bare name.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "ovra_sdk/runtime_machine.h"
#include "rpc_fixture.h"

using kest::common_interface::RuntimeState;

namespace wire {
namespace runtime_machine_wire_test {
namespace {

// Every method name the link sees begins with this text, as the conversion tests show by building
// "RuntimeMachine.getStatus" from it.
const std::string prefix = "RuntimeMachine.";
using PlanContext = std::tuple<int, int, std::string>;
using ExecutionStatus = std::tuple<std::string, std::string>;

// Each row gives the method name, the params text expected, the reply value and a lambda calling
// the client. Params keys appear in alphabetical order, not argument order: triggBegin(0.1, 0.5)
// is expected as {"delay":0.5,"distance":0.1}, so its first argument is the distance. Whole
// doubles show with a fraction, as triggInterrupt(2, 0) gives 2.0 and 0.0. Methods without
// arguments expect an empty params text.
std::vector<Row> everyMethod(ConnectedClient &c)
{
    // Each lambda holds its own copy of r, so the rows stay usable after this function returns.
    const auto r = c.client.getRuntimeMachine();
    return {
        {"newTask", R"({"daemon":true})", 4, [r] { EXPECT_EQ(r->newTask(true), 4); }},
        {"deleteTask", R"({"tid":4})", 0, [r] { EXPECT_EQ(r->deleteTask(4), 0); }},
        {"detachTask", R"({"tid":-1})", -5, [r] { EXPECT_EQ(r->detachTask(-1), -5); }},
        {"isTaskAlive", R"({"tid":4})", true, [r] { EXPECT_TRUE(r->isTaskAlive(4)); }},
        {"nop", "", 0, [r] { EXPECT_EQ(r->nop(), 0); }},
        {"setPlanContext", R"({"comment":"a","lineno":20,"tid":1})", 0, [r] { EXPECT_EQ(r->setPlanContext(1, 20, "a"), 0); }},
        {"gotoLine", R"({"lineno":0})", 1, [r] { EXPECT_EQ(r->gotoLine(0), 1); }},
        {"getAdvancePlanContext", R"({"tid":1})", {1, 22, "move"}, [r] { EXPECT_EQ(r->getAdvancePlanContext(1), PlanContext(1, 22, "move")); }},
        {"getAdvancePtr", R"({"tid":1})", 22, [r] { EXPECT_EQ(r->getAdvancePtr(1), 22); }},
        {"getMainPtr", R"({"tid":1})", 20, [r] { EXPECT_EQ(r->getMainPtr(1), 20); }},
        {"getPlanContext", R"({"tid":2})", {2, 20, ""}, [r] { EXPECT_EQ(r->getPlanContext(2), PlanContext(2, 20, "")); }},
        {"getExecutionStatus", "", {"running", "line 20"}, [r] { EXPECT_EQ(r->getExecutionStatus(), ExecutionStatus("running", "line 20")); }},
        {"loadProgram", R"({"program":"main"})", 0, [r] { EXPECT_EQ(r->loadProgram("main"), 0); }},
        {"runProgram", "", 0, [r] { EXPECT_EQ(r->runProgram(), 0); }},
        {"start", "", 0, [r] { EXPECT_EQ(r->start(), 0); }},
        {"stop", "", 0, [r] { EXPECT_EQ(r->stop(), 0); }},
        {"abort", "", 0, [r] { EXPECT_EQ(r->abort(), 0); }},
        {"pause", "", 0, [r] { EXPECT_EQ(r->pause(), 0); }},
        {"step", "", 0, [r] { EXPECT_EQ(r->step(), 0); }},
        {"setResumeWait", R"({"wait":false})", 0, [r] { EXPECT_EQ(r->setResumeWait(false), 0); }},
        {"resume", "", 0, [r] { EXPECT_EQ(r->resume(), 0); }},
        {"getStatus", "", "Paused", [r] { EXPECT_EQ(r->getStatus(), RuntimeState::Paused); }},
        {"setBreakPoint", R"({"lineno":12})", 0, [r] { EXPECT_EQ(r->setBreakPoint(12), 0); }},
        {"removeBreakPoint", R"({"lineno":12})", 0, [r] { EXPECT_EQ(r->removeBreakPoint(12), 0); }},
        {"clearBreakPoints", "", 0, [r] { EXPECT_EQ(r->clearBreakPoints(), 0); }},
        {"timerStart", R"({"name":"t1"})", 0, [r] { EXPECT_EQ(r->timerStart("t1"), 0); }},
        {"timerStop", R"({"name":"t1"})", 0, [r] { EXPECT_EQ(r->timerStop("t1"), 0); }},
        {"timerReset", R"({"name":""})", 0, [r] { EXPECT_EQ(r->timerReset(""), 0); }},
        {"timerDelete", R"({"name":"t1"})", 0, [r] { EXPECT_EQ(r->timerDelete("t1"), 0); }},
        {"getTimer", R"({"name":"t1"})", 1.25, [r] { EXPECT_EQ(r->getTimer("t1"), 1.25); }},
        {"triggBegin", R"({"delay":0.5,"distance":0.1})", 0, [r] { EXPECT_EQ(r->triggBegin(0.1, 0.5), 0); }},
        {"triggEnd", "", 0, [r] { EXPECT_EQ(r->triggEnd(), 0); }},
        {"triggInterrupt", R"({"delay":0.0,"distance":2.0})", 0, [r] { EXPECT_EQ(r->triggInterrupt(2, 0), 0); }},
        {"getTriggInterrupts", "", {3, 1}, [r] { EXPECT_EQ(r->getTriggInterrupts(), (std::vector<int>{3, 1})); }},
    };
}

// Rows where the reply carries a JSON-RPC error instead of a result. The call must throw, and its
// message must be exactly the code and message joined by ": ", so -32001 with "no task" gives
// "-32001: no task". The trailing number repeats that same code.
std::vector<FailureRow> failures(ConnectedClient &c)
{
    const auto r = c.client.getRuntimeMachine();
    return {
        {"getPlanContext", R"({"tid":9})", RpcReply::withError(-32001, "no task"), [r] { r->getPlanContext(9); }, exactly("-32001: no task"), -32001},
        {"getStatus", "", RpcReply::withError(-32001, "down"), [r] { r->getStatus(); }, exactly("-32001: down"), -32001},
    };
}

} // namespace

// 34 equals the number of rows everyMethod returns; nullptr fills the fourth slot, for which this
// service gives no table.
INSTANTIATE_TEST_SUITE_P(RuntimeMachine, ServiceWire,
                         ::testing::Values(ServiceTables{prefix, 34, everyMethod, nullptr, failures}));

// Status names are matched exactly and by case. Any other reply, whether lowercase text, a number,
// null or an array, yields Running with no error instead of throwing, so a status the client
// cannot read looks like Running.
TEST(RuntimeMachineConversion, RuntimeStateNeverFails)
{
    ConnectedClient c;
    const auto r = c.client.getRuntimeMachine();
    expectConversions<RuntimeState>(c.rpc, prefix + "getStatus", [&] { return r->getStatus(); },
                                    {
                                        {"Running", RuntimeState::Running, ""},
                                        {"Retracting", RuntimeState::Retracting, ""},
                                        {"Pausing", RuntimeState::Pausing, ""},
                                        {"Paused", RuntimeState::Paused, ""},
                                        {"Stopping", RuntimeState::Stopping, ""},
                                        {"Stopped", RuntimeState::Stopped, ""},
                                        {"Aborting", RuntimeState::Aborting, ""},
                                        // Stepping has no text: nothing reads as it
                                        {"Stepping", RuntimeState::Running, ""},
                                        {"stopped", RuntimeState::Running, ""},
                                        {4, RuntimeState::Running, ""},
                                        {nullptr, RuntimeState::Running, ""},
                                        {{"Stopped"}, RuntimeState::Running, ""},
                                    });
}

// Booleans and doubles convert to int with the fraction dropped (true gives 1, 2.9 gives 2). A
// value past int range such as 3e9 raises out_of_range.406, and a non-array fails on at(). With
// {"a", 2, 3} the number at index 2 fails before the string at index 0 is ever looked at.
TEST(RuntimeMachineConversion, PlanContextTriple)
{
    ConnectedClient c;
    const auto r = c.client.getRuntimeMachine();
    expectConversions<PlanContext>(c.rpc, prefix + "getPlanContext", [&] { return r->getPlanContext(1); },
                                   {
                                       {{1, 2, "main"}, {1, 2, "main"}, ""},
                                       {{1, 2, "c", 4}, {1, 2, "c"}, ""}, // extra elements are ignored
                                       {{true, 2.9, ""}, {1, 2, ""}, ""},
                                       // the last element converts first, so errors name the highest index
                                       {{1, 2}, {}, "[json.exception.out_of_range.401] array index 2 is out of range"},
                                       {json::array(), {}, "[json.exception.out_of_range.401] array index 2 is out of range"},
                                       {{"a", 2, 3}, {}, "[json.exception.type_error.302] type must be string, but is number"},
                                       {{"a", 2, "c"}, {}, "[json.exception.type_error.302] type must be number, but is string"},
                                       {{1, "b", "c"}, {}, "[json.exception.type_error.302] type must be number, but is string"},
                                       {{1, 3e9, "c"}, {}, "[json.exception.out_of_range.406]"},
                                       {json::object(), {}, "[json.exception.type_error.304] cannot use at() with object"},
                                       {nullptr, {}, "[json.exception.type_error.304] cannot use at() with null"},
                                   });
}

// The two strings follow the same shape rules: extra elements are ignored, a one-element array
// fails on the missing index 1, and a number where a string belongs fails in either position.
TEST(RuntimeMachineConversion, PairOfTexts)
{
    ConnectedClient c;
    const auto r = c.client.getRuntimeMachine();
    expectConversions<ExecutionStatus>(c.rpc, prefix + "getExecutionStatus", [&] { return r->getExecutionStatus(); },
                                       {
                                           {{"a", "b"}, {"a", "b"}, ""},
                                           {{"", "", "c"}, {"", ""}, ""},
                                           {{"a"}, {}, "[json.exception.out_of_range.401] array index 1 is out of range"},
                                           {{1, 2}, {}, "[json.exception.type_error.302] type must be string, but is number"},
                                           {{1, "b"}, {}, "[json.exception.type_error.302] type must be string, but is number"},
                                           {"a", {}, "[json.exception.type_error.304] cannot use at() with string"},
                                       });
}

TEST(RuntimeMachineConversion, ListOfInts)
{
    ConnectedClient c;
    const auto r = c.client.getRuntimeMachine();
    expectConversions<std::vector<int>>(c.rpc, prefix + "getTriggInterrupts", [&] { return r->getTriggInterrupts(); },
                                        {
                                            {json::array(), {}, ""},
                                            {{1, true, 2.7}, {1, 1, 2}, ""},
                                            {{4294967297LL}, {1}, ""},
                                            {json::object(), {}, "[json.exception.type_error.302] type must be array, but is object"},
                                            {{1, "x"}, {}, "[json.exception.type_error.302] type must be number, but is string"},
                                            {{1, 3e9}, {}, "[json.exception.out_of_range.406]"},
                                        });
}

// Unlike the int results, these two are strict about kind: a boolean is refused as a timer value
// and a number as an alive flag, while an integer reply of 7 becomes 7.0.
TEST(RuntimeMachineWire, TimerAndTaskResultsKeepTheirKinds)
{
    ConnectedClient c;
    const auto r = c.client.getRuntimeMachine();
    expectConversions<double>(c.rpc, prefix + "getTimer", [&] { return r->getTimer("t"); },
                              {
                                  {7, 7.0, ""},
                                  {true, 0, "[json.exception.type_error.302] type must be number, but is boolean"},
                              });
    expectConversions<bool>(c.rpc, prefix + "isTaskAlive", [&] { return r->isTaskAlive(1); },
                            {
                                {false, false, ""},
                                {1, false, "[json.exception.type_error.302] type must be boolean, but is number"},
                            });
}

} // namespace runtime_machine_wire_test
} // namespace wire
