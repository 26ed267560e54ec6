#pragma once

// Runs a program to its end in a process of its own: what a test cannot do in its own process
// (exit in the middle of a call, a sanitizer's report at exit).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/wait.h"

namespace support {

/// How a program ended.
struct Finished
{
    bool ended = false; ///< false: still running at the limit (then killed)
    int status = 0;     ///< waitpid's status
    std::string errors; ///< what it wrote to its standard error stream

    bool exitedWith(int code) const { return ended && WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

/// Runs `program` with `args` and waits up to `limit` for its end; `started`, when given, is told
/// the program's process id first.
inline Finished runProgram(const std::string &program, const std::vector<std::string> &args,
                           std::chrono::milliseconds limit,
                           const std::function<void(pid_t)> &started = nullptr)
{
    Finished finished;
    char path[] = "/tmp/ovra-program-errors-XXXXXX";
    const int errors = ::mkstemp(path);
    if (errors < 0)
        return finished;
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const auto &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(errors, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(errors);
    if (pid > 0 && started)
        started(pid);
    if (pid > 0) {
        finished.ended = waitUntil([&] { return ::waitpid(pid, &finished.status, WNOHANG) == pid; }, limit);
        if (!finished.ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &finished.status, 0);
        }
    }
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    finished.errors = text.str();
    std::remove(path);
    return finished;
}

} // namespace support
