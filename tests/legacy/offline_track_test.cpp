// The offline track: appends from lists and files, the clear, the start-up through the path
// buffer and the stop.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "moves_fixture.h"
#include "support/text_file.h"

using namespace legacy_test;
using namespace ovra_robot_namespace;
using fake::RpcReply;

namespace {

// Remote method names of the path buffer used by the offline track.
const std::string kAlloc = "rob1.MotionControl.pathBufferAlloc";
const std::string kAppend = "rob1.MotionControl.pathBufferAppend";
const std::string kEval = "rob1.MotionControl.pathBufferEval";
const std::string kValid = "rob1.MotionControl.pathBufferValid";
const std::string kMovePath = "rob1.MotionControl.movePathBuffer";
const std::string kFree = "rob1.MotionControl.pathBufferFree";

// The six joints take the values first, first + 0.01, ... first + 0.05, and every other field
// stays zero.
wayPoint_S wayPointOf(double first)
{
    wayPoint_S w{};
    for (int i = 0; i < 6; ++i)
        w.joint_angles[i] = first + 0.01 * i;
    return w;
}

// Only the joint angles are kept, so tracks compare as nested vectors of numbers.
std::vector<std::vector<double>> anglesOf(const std::vector<wayPoint_S> &track)
{
    std::vector<std::vector<double>> angles;
    for (const auto &w : track)
        angles.emplace_back(std::begin(w.joint_angles), std::end(w.joint_angles));
    return angles;
}

} // namespace

// A line holds exactly six numbers split by commas or semicolons, with blanks allowed around them.
// Lines that are blank or only white space are skipped. A file with no lines gives 10001, and a
// malformed line gives 10002.
TEST(LegacyOfflineTrackFile, LinesAndTheirWayPoints)
{
    using Angles = std::vector<std::vector<double>>;
    const struct
    {
        const char *name;
        std::string text;
        int result;
        Angles angles; // appended
    } rows[] = {
        {"commas", "0.1,0.2,0.3,0.4,0.5,0.6\n", 0, {{0.1, 0.2, 0.3, 0.4, 0.5, 0.6}}},
        {"semicolons, no last line end", "1;2;3;4;5;6", 0, {{1, 2, 3, 4, 5, 6}}},
        {"blanks around the separators, a carriage return",
         "  1 , -2 ,3e-1, +4,\t5 ,6 \r\n",
         0,
         {{1, -2, 0.3, 4, 5, 6}}},
        {"several lines, blank and white-space lines skipped",
         "1,2,3,4,5,6\n\n   \n\t\r\n7,8,9,10,11,12\n",
         0,
         {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}},
        {"five numbers", "1,2,3,4,5,6\n1,2,3,4,5\n", 10002, {}},
        {"seven numbers", "1,2,3,4,5,6,7\n", 10002, {}},
        {"numbers separated by blanks alone", "1 2 3 4 5 6\n", 10002, {}},
        {"three numbers with commas and blanks", "1, 2, 3\n", 10002, {}},
        {"two separators", "1,,2,3,4,5,6\n", 10002, {}},
        {"not a number", "1,2,x,4,5,6\n", 10002, {}},
        {"only blank lines", "\n  \n\t\n", 10001, {}},
        {"empty", "", 10001, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MovesFixture f;
        // A point from a list is stored first, so the file's points must come after it, and a
        // refused file must leave it alone.
        f.service.robotServiceOfflineTrackWaypointAppend(std::vector<wayPoint_S>{wayPointOf(9.0)});
        support::TextFile file(row.text);
        EXPECT_EQ(f.service.robotServiceOfflineTrackWaypointAppend(file.path()), row.result);
        // In the "five numbers" row, the valid first line is not appended either: a refused file
        // adds nothing at all.
        Angles expected = anglesOf({wayPointOf(9.0)});
        expected.insert(expected.end(), row.angles.begin(), row.angles.end());
        EXPECT_EQ(anglesOf(f.d().offline_track), expected);
        EXPECT_EQ(f.output.out(), "");
        // Reading a file sends no request to the controller.
        EXPECT_TRUE(f.calls().empty());
    }
}

TEST(LegacyOfflineTrackFile, MissingFileIsReported)
{
    MovesFixture f;
    EXPECT_EQ(f.service.robotServiceOfflineTrackWaypointAppend("/nonexistent/ovra/track.txt"), 10002);
    EXPECT_EQ(f.service.robotServiceOfflineTrackWaypointAppend(static_cast<const char *>(nullptr)), 10002);
    // The missing file and the null path each print the same log line.
    EXPECT_EQ(f.output.out(), "sdk log: file not exist.\nsdk log: file not exist.\n");
    EXPECT_TRUE(f.d().offline_track.empty());
}

TEST(LegacyOfflineTrackFile, ManyLinesAreAllAppended)
{
    MovesFixture f;
    std::string text;
    for (int i = 0; i < 2500; ++i)
        text += std::to_string(i) + ",0,0,0,0," + std::to_string(-i) + "\n";
    support::TextFile file(text);
    // All 2500 lines are appended. The first and last joints of the last and a middle point show
    // that the order and the signs are kept.
    EXPECT_EQ(f.service.robotServiceOfflineTrackWaypointAppend(file.path()), 0);
    ASSERT_EQ(f.d().offline_track.size(), 2500u);
    EXPECT_EQ(f.d().offline_track[2499].joint_angles[0], 2499.0);
    EXPECT_EQ(f.d().offline_track[2499].joint_angles[5], -2499.0);
    EXPECT_EQ(f.d().offline_track[1234].joint_angles[0], 1234.0);
}

TEST(LegacyOfflineTrack, StartupLoadsThePathBufferInBatchesOfTen)
{
    // A count of 25 is sent as batches of 10, 10 and 5; 0 sends no batch at all; 10 fits one batch
    // exactly.
    for (const std::size_t count : {std::size_t{25}, std::size_t{0}, std::size_t{10}}) {
        SCOPED_TRACE(count);
        MovesFixture f;
        std::vector<wayPoint_S> track;
        for (std::size_t i = 0; i < count; ++i)
            track.push_back(wayPointOf(0.1 * i));
        f.service.robotServiceOfflineTrackWaypointAppend(track);
        // Cleared first, so the startup is seen to set it.
        f.d().offline_track_running = false;
        // The buffer reports valid at the third check. This gives three checks, 5 ms sleeps
        // between them and one "pathBufferValid " line for each false answer.
        fake::answerInTurn(f.rpc(), kValid, {false, false, true});
        EXPECT_EQ(f.service.robotServiceOfflineTrackMoveStartup(false), 0);
        EXPECT_TRUE(f.d().offline_track_running);

        std::vector<Call> calls = {
            {kAlloc, R"({"name":"rec","type":2,"size":)" + std::to_string(count) + "}"}};
        const auto all = anglesOf(track);
        for (std::size_t at = 0; at < count; at += 10) {
            const std::vector<std::vector<double>> batch(all.begin() + at,
                                                         all.begin() + std::min(at + 10, count));
            calls.push_back({kAppend, R"({"name":"rec","waypoints":)" + json(batch).dump() + "}"});
        }
        calls.push_back({kEval, R"({"name":"rec","a":[],"v":[],"t":0.005})"});
        for (int i = 0; i < 3; ++i)
            calls.push_back({kValid, R"({"name":"rec"})"});
        calls.push_back({kMovePath, R"({"name":"rec"})"});
        expectCalls(f.rpc(), calls);
        EXPECT_EQ(f.output.out(), "pathBufferValid \npathBufferValid \n");
        EXPECT_EQ(f.time.sleeps(), sleepsOf(2, 5));
        EXPECT_EQ(f.d().offline_track.size(), count); // played, not consumed
    }
}

TEST(LegacyOfflineTrack, StartupReturnsTheFirstRefusalAndPlaysNothing)
{
    const struct
    {
        const std::string method;
        int result;
    } rows[] = {{kAlloc, 4}, {kAppend, 5}, {kEval, 6}, {kMovePath, 7}};
    // A fresh fixture per row holds 12 points, and the refusing step's code is what the startup
    // returns.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.method);
        MovesFixture f;
        f.service.robotServiceOfflineTrackWaypointAppend(std::vector<wayPoint_S>(12, wayPointOf(0.2)));
        f.rpc().once(row.method, RpcReply::withResult(row.result));
        EXPECT_EQ(f.service.robotServiceOfflineTrackMoveStartup(true), row.result);
        const auto methods = f.calls();
        // The refusing call is the last one sent, so nothing follows it. With a refused append,
        // the second batch is never sent.
        EXPECT_EQ(methods.back(), row.method);
        // Unless the refusal comes from the play call itself, playing is never requested.
        if (row.method != kMovePath) {
            EXPECT_THAT(methods, testing::Not(testing::Contains(kMovePath)));
        }
        // The lock is free again.
        EXPECT_TRUE(f.d().offline_track_mutex.try_lock());
        f.d().offline_track_mutex.unlock();
    }
}

TEST(LegacyOfflineTrack, BufferNeverValidEndsAfter2000Checks)
{
    // 2000 remote calls take too long under a sanitizer, so that build skips this test.
    if (underSanitizer())
        GTEST_SKIP() << "2000 remote calls: normal build only";
    MovesFixture f;
    fake::answerInTurn(f.rpc(), kValid, {false});
    // After 2000 checks the startup gives up with 10019, with a 5 ms sleep between each pair of
    // checks (1999 sleeps).
    EXPECT_EQ(f.service.robotServiceOfflineTrackMoveStartup(false), 10019);
    const auto methods = f.calls();
    EXPECT_EQ(std::count(methods.begin(), methods.end(), kValid), 2000);
    EXPECT_THAT(methods, testing::Not(testing::Contains(kMovePath)));
    EXPECT_EQ(f.time.sleeps(), sleepsOf(1999, 5));
    // The track's lock must be free after this failure too.
    EXPECT_TRUE(f.d().offline_track_mutex.try_lock());
    f.d().offline_track_mutex.unlock();
}

TEST(LegacyOfflineTrack, ClearEmptiesTheTrackAndReturnsTheFreeingsResult)
{
    const struct
    {
        const char *name;
        RpcReply free;
        int result;
    } rows[] = {
        {"freed", RpcReply::withResult(0), 0},
        {"freeing refused", RpcReply::withResult(9), 9},
        {"freeing failed", RpcReply::withError(-32000, "lost"), 10008},
    };
    // The track is emptied whatever the freeing answers. The call returns the freeing's code, or
    // 10008 when the freeing fails as a controller error.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MovesFixture f;
        f.service.robotServiceOfflineTrackWaypointAppend(std::vector<wayPoint_S>(3, wayPointOf(0.2)));
        f.rpc().once(kFree, row.free);
        EXPECT_EQ(f.service.robotServiceOfflineTrackWaypointClear(), row.result);
        // The track is empty even in the rows where the freeing was refused or failed.
        EXPECT_TRUE(f.d().offline_track.empty());
        expectCalls(f.rpc(), {{kFree, R"({"name":"rec"})"}});
        EXPECT_TRUE(f.d().offline_track_mutex.try_lock());
        f.d().offline_track_mutex.unlock();
    }
}

TEST(LegacyOfflineTrack, Stop)
{
    MovesFixture f;
    // With the runtime state reported as running, the stop first queries the status and then sends
    // the stop. It returns the stop's result and marks the track as no longer running.
    f.motion.setRuntimeState("Running");
    f.rpc().once("RuntimeMachine.stop", RpcReply::withResult(2));
    EXPECT_EQ(f.service.robotServiceOfflineTrackMoveStop(), 2);
    EXPECT_FALSE(f.d().offline_track_running);
    expectCalls(f.rpc(), {{"RuntimeMachine.getStatus", ""}, {"RuntimeMachine.stop", ""}});
}
