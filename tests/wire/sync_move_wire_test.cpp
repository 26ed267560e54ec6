#include <gtest/gtest.h>

#include "ovra_sdk/robot_interface.h"
#include "ovra_sdk/sync_move.h"
#include "rpc_fixture.h"

using fake::RpcReply;
using kest::common_interface::SyncMove;
using wire::json;
using wire::thrown;
using TaskSet = std::unordered_set<std::string>;

namespace {

// A one-name set keeps the bytes exact; larger sets are compared as sets below.
std::vector<wire::Row> syncRows(std::shared_ptr<SyncMove> sm)
{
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

} // namespace

TEST(SyncMoveWire, OneRowPerMethod)
{
    wire::expectOneRowPerMethod(syncRows(nullptr), 9);
}

TEST(SyncMoveWire, EveryMethodSendsItsNamedParameters)
{
    wire::ConnectedClient c;
    wire::runWireTable(c, "rob1.SyncMove.", syncRows(c.robot->getSyncMove()));
}

TEST(SyncMoveWire, TaskSetsGoOutAsArraysOfTheirNames)
{
    wire::ConnectedClient c;
    const auto sm = c.robot->getSyncMove();
    const std::vector<TaskSet> sets = {{}, {"rob1", "rob2"}, {"a", "b", "c", "d", "e"}, {""}};
    for (const auto &set : sets) {
        for (const std::string method : {"syncMoveOn", "waitSyncTasks"}) {
            SCOPED_TRACE(method + " of " + std::to_string(set.size()) + " names");
            c.rpc.once("rob1.SyncMove." + method, RpcReply::withResult(0));
            EXPECT_EQ(method == "syncMoveOn" ? sm->syncMoveOn("id", set) : sm->waitSyncTasks("id", set), 0);
            const auto request = c.rpc.last("rob1.SyncMove." + method);
            ASSERT_TRUE(request.params.is_object());
            EXPECT_EQ(request.params.size(), 2u);
            EXPECT_EQ(request.params.at("syncident"), "id");
            const auto &taskset = request.params.at("taskset");
            ASSERT_TRUE(taskset.is_array()) << taskset.dump();
            ASSERT_EQ(taskset.size(), set.size()) << "every name once";
            EXPECT_EQ(taskset.get<TaskSet>(), set);
        }
    }
}

TEST(SyncMoveWire, FailuresKeepTheMethodName)
{
    wire::ConnectedClient c;
    const auto sm = c.robot->getSyncMove();
    c.rpc.once("rob1.SyncMove.syncMoveSegment", RpcReply::withResult(1));
    auto e = thrown([&] { sm->syncMoveSegment(1); });
    EXPECT_EQ(e.code(), -1);
    EXPECT_STREQ(e.what(), "syncMoveSegment-[json.exception.type_error.302] type must be boolean, but is number");

    c.rpc.once("rob1.SyncMove.syncMoveOn", RpcReply::withError(-32000, "unknown task"));
    e = thrown([&] { sm->syncMoveOn("id", {"nobody"}); });
    EXPECT_EQ(e.code(), -32000);
    EXPECT_STREQ(e.what(), "syncMoveOn--32000: unknown task");
}
