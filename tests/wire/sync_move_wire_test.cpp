/*
 * Runs the synchronized-motion service under the prefix rob1.SyncMove. through the shared wire
 * tests, and adds one test for how task sets are sent. A task set is an unordered set, so its
 * names may be sent in any order. For that reason the tables only use sets of at most one name,
 * and the separate test compares the sent names as a set.
 */
#include <gtest/gtest.h>

#include "ovra_sdk/robot_interface.h"
#include "ovra_sdk/sync_move.h"
#include "rpc_fixture.h"

using TaskSet = std::unordered_set<std::string>;

namespace wire {
namespace sync_move_wire_test {
namespace {

const std::string prefix = "rob1.SyncMove.";

// A one-name set keeps the bytes exact; larger sets are compared as sets below.
std::vector<Row> everyMethod(ConnectedClient &c)
{
    const auto sm = c.robot->getSyncMove();
    // Methods without arguments expect an empty params text. An empty task set must go out as an
    // empty array.
    return {
        {"sync", "", 0, [=] { EXPECT_EQ(sm->sync(), 0); }},
        {"syncMoveOn", R"({"syncident":"s1","taskset":["rob2"]})", 1,
         [=] { EXPECT_EQ(sm->syncMoveOn("s1", TaskSet{"rob2"}), 1); }},
        {"syncMoveSegment", R"({"id":3})", true, [=] { EXPECT_TRUE(sm->syncMoveSegment(3)); }},
        {"syncMoveOff", R"({"syncident":"s1"})", 2, [=] { EXPECT_EQ(sm->syncMoveOff("s1"), 2); }},
        {"syncMoveUndo", "", 3, [=] { EXPECT_EQ(sm->syncMoveUndo(), 3); }},
        {"waitSyncTasks", R"({"syncident":"w","taskset":[]})", 4, [=] { EXPECT_EQ(sm->waitSyncTasks("w", {}), 4); }},
        {"isSyncMoveOn", "", false, [=] { EXPECT_FALSE(sm->isSyncMoveOn()); }},
        {"syncMoveSuspend", "", 5, [=] { EXPECT_EQ(sm->syncMoveSuspend(), 5); }},
        {"syncMoveResume", "", 6, [=] { EXPECT_EQ(sm->syncMoveResume(), 6); }},
    };
}

std::vector<FailureRow> failures(ConnectedClient &c)
{
    const auto sm = c.robot->getSyncMove();
    // A numeric reply to syncMoveSegment is not taken as a boolean, so the conversion fails and
    // names the expected type.
    return {
        {"syncMoveSegment", R"({"id":1})", RpcReply::withResult(1), [=] { sm->syncMoveSegment(1); }, exactly("[json.exception.type_error.302] type must be boolean, but is number")},
        {"syncMoveOn", R"({"syncident":"id","taskset":["nobody"]})", RpcReply::withError(-32000, "unknown task"), [=] { sm->syncMoveOn("id", {"nobody"}); }, exactly("-32000: unknown task"), -32000},
    };
}

} // namespace

INSTANTIATE_TEST_SUITE_P(SyncMove, ServiceWire,
                         ::testing::Values(ServiceTables{prefix, 9, everyMethod, nullptr, failures}));

TEST(SyncMoveWire, TaskSetsGoOutAsArraysOfTheirNames)
{
    ConnectedClient c;
    const auto sm = c.robot->getSyncMove();
    // The sets cover empty, two names, five names and one empty name, so an empty string must
    // still be sent as a name.
    const std::vector<TaskSet> sets = {{}, {"rob1", "rob2"}, {"a", "b", "c", "d", "e"}, {""}};
    for (const auto &set : sets) {
        for (const std::string method : {"syncMoveOn", "waitSyncTasks"}) {
            SCOPED_TRACE(method + " of " + std::to_string(set.size()) + " names");
            c.rpc.once(prefix + method, RpcReply::withResult(0));
            EXPECT_EQ(method == "syncMoveOn" ? sm->syncMoveOn("id", set) : sm->waitSyncTasks("id", set), 0);
            const auto request = c.rpc.last(prefix + method);
            ASSERT_TRUE(request.params.is_object());
            // Exactly two keys, so nothing is sent beside syncident and taskset.
            EXPECT_EQ(request.params.size(), 2u);
            EXPECT_EQ(request.params.at("syncident"), "id");
            const auto &taskset = request.params.at("taskset");
            ASSERT_TRUE(taskset.is_array()) << taskset.dump();
            // The size is checked before the set comparison because converting back to a set would
            // merge a name sent twice.
            ASSERT_EQ(taskset.size(), set.size()) << "every name once";
            EXPECT_EQ(taskset.get<TaskSet>(), set);
        }
    }
}

} // namespace sync_move_wire_test
} // namespace wire
