#pragma once

// Runs a program to its end in a process of its own: what a test cannot do in its own process
// (exit in the middle of a call, a sanitizer's report at exit).

#include <fcntl.h>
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
    std::string output; ///< what it wrote to its standard output stream
    std::string errors; ///< what it wrote to its standard error stream

    bool exitedWith(int code) const { return ended && WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

/// Runs `program` with `args`, its standard input at its end at once (an empty pipe), and waits up
/// to `limit` for its end; `started`, when given, is told the program's process id first. Several
/// threads may run programs at once.
inline Finished runProgram(const std::string &program, const std::vector<std::string> &args,
                           std::chrono::milliseconds limit,
                           const std::function<void(pid_t)> &started = nullptr)
{
    Finished finished;
    char outputPath[] = "/tmp/ovra-program-output-XXXXXX";
    char errorsPath[] = "/tmp/ovra-program-errors-XXXXXX";
    // Close-on-exec: a program another thread starts meanwhile keeps none of them (it would hold
    // this program's standard input open).
    const int output = ::mkostemp(outputPath, O_CLOEXEC);
    const int errors = ::mkostemp(errorsPath, O_CLOEXEC);
    int input[2] = {-1, -1};
    if (output < 0 || errors < 0 || ::pipe2(input, O_CLOEXEC) != 0) {
        for (const int fd : {output, errors, input[0], input[1]})
            if (fd >= 0)
                ::close(fd);
        return finished;
    }
    ::close(input[1]);
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const auto &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(input[0], 0);
        ::dup2(output, 1);
        ::dup2(errors, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output);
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
    const auto take = [](const char *path) {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        std::remove(path);
        return text.str();
    };
    finished.output = take(outputPath);
    finished.errors = take(errorsPath);
    return finished;
}

} // namespace support
