/*
 * Tests kest::Log, a stream that turns each statement into one record for a handler, tagged with
 * its site (level, file, line). It also tests the default handler, which writes "[Level]
 * [file:line] text" lines to standard error. LogRecorder collects records for comparison.
 * StandardErrorTo points standard error at a pipe or socket, and fill and drain make that stream
 * full or read it out. With these the tests check that a full or readerless stream never makes
 * logging wait, and that dropped records are reported later.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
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
        // The record is delivered when the temporary Log ends at the semicolon, with all streamed
        // pieces joined into one text.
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
        // std::endl flushes, handing over the text so far with its newline; what follows becomes a
        // second record at the same site when log is destroyed.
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
        // An empty LogHandler selects the default handler; level 3 prints as Info.
        Log(LogHandler{}, {3, "connector_asio", 172}) << "RPC Client logout";
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Info] [connector_asio:172] RPC Client logout\n");
}

namespace log_test {

/// The standard error descriptor pointed at `fd` for the object's lifetime.
class StandardErrorTo
{
public:
    // saved_ holds a duplicate of the original standard error, so the destructor can point it back
    // and close the copy before gtest writes its own output.
    explicit StandardErrorTo(int fd) : saved_(::dup(STDERR_FILENO)) { ::dup2(fd, STDERR_FILENO); }
    ~StandardErrorTo()
    {
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }

private:
    int saved_;
};

/// Writes into `fd` until it takes no more, without blocking.
void fill(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const std::string block(4096, 'f');
    // Non-blocking writes of 4096-byte blocks stop at the first write returning 0 or -1, which
    // happens once the buffer is full; blocking mode is restored afterwards.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

/// Everything waiting on `fd`.
std::string drain(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::string bytes;
    char buffer[65536];
    // Non-blocking reads stop once nothing is waiting instead of blocking on an empty stream; the
    // descriptor is left non-blocking.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
}

void logRecord(const std::string &message) { Log(LogHandler{}, {3, "connector_asio", 110}) << message; }

// The two records that met a full stream are counted rather than kept, and this warning comes
// before the next record once it fits.
const std::string kDropped = "[Warning] [log:0] 2 log records dropped: the standard error stream was full\n";
const std::string kLong(10000, 'l');

/// What the standard error stream is, and what the default handler must have written to it.
const struct
{
    const char *name;
    bool socket; // a local stream socket, else a pipe
    bool full;   // nobody reads: full when the first two records come, read out before the third
    bool readerGone;
    std::string written; // what the reader gets, the filling aside
} kStreams[] = {
    {"a pipe with room", false, false, false,
     "[Info] [connector_asio:110] one\n[Info] [connector_asio:110] two\n[Info] [connector_asio:110] " +
         kLong + "\n"},
    {"a full pipe", false, true, false, kDropped + "[Info] [connector_asio:110] " + kLong + "\n"},
    {"a full socket", true, true, false, kDropped + "[Info] [connector_asio:110] " + kLong + "\n"},
    {"a pipe whose reader is gone", false, false, true, ""},
};

} // namespace log_test

TEST(Log, TheDefaultHandlerNeverWaitsForItsReader)
{
    using namespace log_test;
    for (const auto &stream : kStreams) {
        SCOPED_TRACE(stream.name);
        int ends[2];
        // For a pipe ends[0] is the read end, and socketpair ends work both ways, so ends[0]
        // serves as reader in both cases.
        ASSERT_EQ(stream.socket ? ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) : ::pipe(ends), 0);
        const int reader = ends[0], writer = ends[1];
        if (stream.readerGone)
            ::close(reader);
        if (stream.full)
            fill(writer);
        // All three records and the draining must finish within 5 seconds, which a write that
        // waits on a full stream would exceed.
        const auto began = std::chrono::steady_clock::now();
        std::string written;
        {
            const StandardErrorTo redirected(writer);
            logRecord("one");
            logRecord("two");
            if (stream.full)
                drain(reader); // the filling: room for the next record
            logRecord(kLong);
            // With the reader closed nothing can be read back, so this case checks only that
            // logging returns in time.
            if (!stream.readerGone)
                written = drain(reader);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
        EXPECT_EQ(written, stream.written);
        if (!stream.readerGone)
            ::close(reader);
        ::close(writer);
    }
}

TEST(Log, ThrowingHandlerIsContained)
{
    auto thrower = [](int, const char *, int, const std::string &) { throw std::runtime_error("sink down"); };
    // The handler's exception is caught inside Log, so the statement completes; letting it escape
    // the destructor would end the program.
    EXPECT_NO_THROW({ Log(thrower, {1, "f", 1}) << "x"; });
}

TEST(Log, FileBaseName)
{
    // Only '/' separates: "a/" yields the empty name after it, and backslashes stay part of the
    // name.
    EXPECT_STREQ(kest::fileBaseName("/a/b/name"), "name");
    EXPECT_STREQ(kest::fileBaseName("name"), "name");
    EXPECT_STREQ(kest::fileBaseName("a/"), "");
    EXPECT_STREQ(kest::fileBaseName("a\\b\\c"), "a\\b\\c");
}
