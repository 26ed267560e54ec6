#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "support/log_recorder.h"

using kest::Log;
using kest::LogHandler;
using support::LogRecord;
using support::LogRecorder;

TEST(Log, OneRecordPerStatementWithItsSite)
{
    LogRecorder r;
    {
        Log(r.handler(), {3, "connector_asio", 110}) << "Connect to "
                                                     << "1.2.3.4"
                                                     << ":" << 30004;
    }
    {
        Log(r.handler(), {4, "rpc", 93});
    } // nothing streamed: no record
    EXPECT_EQ(r.records(), (std::vector<LogRecord>{{3, "connector_asio", 110, "Connect to 1.2.3.4:30004"}}));
}

TEST(Log, FlushingLineEndDeliversTextWithTheLineEnd)
{
    LogRecorder r;
    {
        Log log(r.handler(), {2, "connector_rtde_tcp", 7});
        log << "first" << std::endl;
        log << "second";
    }
    EXPECT_EQ(r.records(), (std::vector<LogRecord>{{2, "connector_rtde_tcp", 7, "first\n"},
                                                   {2, "connector_rtde_tcp", 7, "second"}}));
}

TEST(Log, DefaultHandlerLineFormat)
{
    testing::internal::CaptureStderr();
    {
        Log(LogHandler{}, {3, "connector_asio", 172}) << "RPC Client logout";
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Info] [connector_asio:172] RPC Client logout\n");
}

TEST(Log, ThrowingHandlerIsContained)
{
    auto thrower = [](int, const char *, int, const std::string &) { throw std::runtime_error("sink down"); };
    EXPECT_NO_THROW({ Log(thrower, {1, "f", 1}) << "x"; });
}

TEST(Log, FileBaseName)
{
    EXPECT_STREQ(kest::fileBaseName("/a/b/name"), "name");
    EXPECT_STREQ(kest::fileBaseName("name"), "name");
    EXPECT_STREQ(kest::fileBaseName("a/"), "");
    EXPECT_STREQ(kest::fileBaseName("a\\b\\c"), "a\\b\\c");
}
