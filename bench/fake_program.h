#pragma once

// The fake controller program as a user runs it: a process of its own, started with its options,
// the ports it bound read from its first line, ended by closing its standard input. Its resident
// memory is read from /proc.

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_support.h"

namespace bench {

class FakeProgram
{
public:
    /// Starts `path` with `args`, every thread of it on `core` (none when negative), and waits up
    /// to 20 s for its ports.
    FakeProgram(const std::string &path, const std::vector<std::string> &args, int core)
    {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            fail("pipe");
        std::vector<std::string> words{path};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (auto &word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        cpu_set_t cores;
        CPU_ZERO(&cores);
        if (core >= 0)
            CPU_SET(core, &cores);

        pid_ = ::fork();
        if (pid_ < 0)
            fail("fork");
        if (pid_ == 0) {
            // Only async-signal-safe calls between fork and exec.
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            if (core >= 0)
                ::sched_setaffinity(0, sizeof cores, &cores);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        input_ = Fd(in[1]);
        Fd output(out[0]);
        const std::string line = firstLine(output.get());
        ports_ = nlohmann::json::parse(line, nullptr, false);
        if (!ports_.is_object()) {
            stop();
            throw std::runtime_error("the fake controller printed no ports: '" + line + "'");
        }
    }

    ~FakeProgram() { stop(); }
    FakeProgram(const FakeProgram &) = delete;
    FakeProgram &operator=(const FakeProgram &) = delete;

    int port(const char *name) const { return ports_.value(name, 0); }

    /// Its resident memory now ("VmRSS") and at its highest so far ("VmHWM"), in MiB.
    double residentMiB() const { return statusMiB("VmRSS:"); }
    double peakResidentMiB() const { return statusMiB("VmHWM:"); }

private:
    /// Closes its standard input, which ends it, and waits for it (killed after 10 s).
    void stop()
    {
        input_.reset();
        for (int waited = 0; waited < 1000; ++waited) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }

    static std::string firstLine(int fd)
    {
        std::string line;
        char c;
        while (line.size() < 4096) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20000) <= 0 || ::read(fd, &c, 1) != 1 || c == '\n')
                break;
            line += c;
        }
        return line;
    }

    double statusMiB(const std::string &key) const
    {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.compare(0, key.size(), key) == 0)
                return std::strtod(line.c_str() + key.size(), nullptr) / 1024.0; // kB
        return 0.0;
    }

    pid_t pid_ = -1;
    Fd input_;
    nlohmann::json ports_;
};

} // namespace bench
