// The legacy notices on a real standard output that is a pipe (capi_output_program.c): a fork does
// not wait for a notice stuck on a full pipe, and lines of several threads come out whole.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "support/watchdog.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// capi_output_program running with its standard output and error streams on pipes the test reads.
class OutputProgram
{
public:
    explicit OutputProgram(const char *scenario)
    {
        int out[2], err[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        if (::pipe2(err, O_CLOEXEC) != 0) {
            ::close(out[0]);
            ::close(out[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            ::execl(OVRA_CAPI_OUTPUT_PROGRAM, OVRA_CAPI_OUTPUT_PROGRAM, scenario,
                    static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    ~OutputProgram()
    {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status_, 0);
        }
        if (out_ >= 0)
            ::close(out_);
        if (err_ >= 0)
            ::close(err_);
    }
    OutputProgram(const OutputProgram &) = delete;
    OutputProgram &operator=(const OutputProgram &) = delete;

    bool started() const { return pid_ > 0; }

    /// Reads its standard error stream until it holds `text` (true), it ends or `limit` passes.
    bool errorsReach(const std::string &text, std::chrono::milliseconds limit)
    {
        const auto deadline = Clock::now() + limit;
        while (errors_.find(text) == std::string::npos)
            if (!readSome(err_, errors_, deadline))
                return false;
        return true;
    }

    /// Reads its standard output to the end (true) unless `limit` passes first.
    bool readOutput(std::chrono::milliseconds limit)
    {
        const auto deadline = Clock::now() + limit;
        while (out_ >= 0)
            if (!readSome(out_, output_, deadline))
                return false;
        return true;
    }

    /// Reads the rest of its standard error stream and waits for its end: whether it exited with 0.
    bool exitedWithZero(std::chrono::milliseconds limit)
    {
        const auto deadline = Clock::now() + limit;
        while (err_ >= 0)
            if (!readSome(err_, errors_, deadline))
                return false;
        while (!ended_ && Clock::now() < deadline) {
            ended_ = ::waitpid(pid_, &status_, WNOHANG) == pid_;
            if (!ended_)
                ::poll(nullptr, 0, 2);
        }
        return ended_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
    }

    const std::string &output() const { return output_; }
    const std::string &errors() const { return errors_; }

private:
    // Appends what `fd` has to `text`; at its end closes `fd` (-1). False once `deadline` passed.
    static bool readSome(int &fd, std::string &text, Clock::time_point deadline)
    {
        if (fd < 0)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char chunk[65536];
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got > 0) {
            text.append(chunk, static_cast<std::size_t>(got));
        } else {
            ::close(fd);
            fd = -1;
        }
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    int status_ = 0;
    bool ended_ = false;
    std::string output_, errors_;
};

// A thread's notice blocks in its write to a full pipe while the main thread forks: the fork does
// not wait for it (the library holds no lock across the write, and fork() takes no stream's lock),
// the child finds the standard output's lock free, and the notice comes out whole once the pipe
// is read.
TEST(OutputSink, AForkDoesNotWaitForANoticeStuckOnAFullPipe)
{
    const support::Watchdog watchdog("the program whose notice is stuck", 150s);
    OutputProgram program("stuck");
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.errorsReach("notice stuck\n", 90s)) << program.errors();
    const std::string forked = "fork returned after ";
    // The pipe is drained after this wait whatever it gives, so a fork that waits for the notice
    // returns then, late.
    EXPECT_TRUE(program.errorsReach(" ms\n", 10s)) << "fork() waits for the stuck notice\n"
                                                   << program.errors();
    ASSERT_TRUE(program.readOutput(30s));
    ASSERT_TRUE(program.errorsReach(" ms\n", 30s)) << program.errors();
    EXPECT_TRUE(program.exitedWithZero(30s)) << program.errors();

    const std::size_t at = program.errors().find(forked);
    ASSERT_NE(at, std::string::npos) << program.errors();
    const double forkMs = std::strtod(program.errors().c_str() + at + forked.size(), nullptr);
    RecordProperty("fork_ms", std::to_string(forkMs));
    EXPECT_LT(forkMs, 5000.0) << program.errors(); // 100 ms is the goal; the bound is generous

    const std::string notice = "moveMaxAcc is greater than 2m/s2!\n";
    const std::string &output = program.output();
    ASSERT_GT(output.size(), notice.size());
    EXPECT_EQ(output.substr(output.size() - notice.size()), notice);
    EXPECT_EQ(output.find_first_not_of('.'), output.size() - notice.size()) << "the dots of the full pipe";
}

// Two threads write notices while a third writes the application's own lines to the same standard
// output: every line comes out whole.
TEST(OutputSink, LinesOfSeveralThreadsComeOutWhole)
{
    const support::Watchdog watchdog("the program of three writing threads", 150s);
    OutputProgram program("lines");
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.readOutput(60s));
    EXPECT_TRUE(program.exitedWithZero(30s)) << program.errors();

    std::map<std::string, int> seen;
    std::istringstream lines(program.output());
    for (std::string line; std::getline(lines, line);)
        ++seen[line];
    const std::map<std::string, int> expected = {{"moveMaxAcc is greater than 2m/s2!", 500},
                                                 {"moveMaxVelc is greater than 2m/s!", 500},
                                                 {"application line", 500}};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(!program.output().empty() && program.output().back() == '\n');
}

} // namespace
