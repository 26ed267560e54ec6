#pragma once

// The fake controller program as a user runs it: a process of its own, started with its options,
// the ports it bound read from its first line, ended by closing its standard input. Its own
// figures are read from /proc: resident memory now and at its highest, the CPU time it used and
// the files it has open.
// What it writes to its standard error stream (its notices) is kept in a file for reading back.

#include <dirent.h>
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
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace support {

class FakeProgram
{
public:
    /// Starts `path` with `args`, every thread of it on `core` (none when negative), and waits up
    /// to 20 s for its ports; throws when it prints none.
    FakeProgram(const std::string &path, const std::vector<std::string> &args, int core = -1)
    {
        char errors[] = "/tmp/ovra-fake-program-XXXXXX";
        const int errorsFd = ::mkstemp(errors);
        int in[2], out[2];
        if (errorsFd < 0 || ::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot start the fake controller: no pipe or file");
        errorsPath_ = errors;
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
            throw std::runtime_error("cannot start the fake controller: no fork");
        if (pid_ == 0) {
            // Only async-signal-safe calls between fork and exec.
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::dup2(errorsFd, 2);
            if (core >= 0)
                ::sched_setaffinity(0, sizeof cores, &cores);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(errorsFd);
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        const std::string line = firstLine(out[0]);
        ::close(out[0]);
        ports_ = nlohmann::json::parse(line, nullptr, false);
        if (!ports_.is_object()) {
            stop();
            throw std::runtime_error("the fake controller printed no ports: '" + line + "'");
        }
    }

    ~FakeProgram()
    {
        stop();
        std::remove(errorsPath_.c_str());
    }
    FakeProgram(const FakeProgram &) = delete;
    FakeProgram &operator=(const FakeProgram &) = delete;

    int port(const char *name) const { return ports_.value(name, 0); }
    /// The ports it printed, as one JSON object.
    const nlohmann::json &ports() const { return ports_; }

    /// Its process id.
    pid_t pid() const { return pid_; }

    /// Whether it still runs (it has not ended or been ended by a signal).
    bool running() const { return ::waitpid(pid_, nullptr, WNOHANG) == 0; }

    /// Its resident memory now ("VmRSS") and at its highest so far ("VmHWM"), in MiB.
    double residentMiB() const { return statusMiB("VmRSS:"); }
    double peakResidentMiB() const { return statusMiB("VmHWM:"); }

    /// The CPU time it used so far, user and system, in seconds.
    double cpuSeconds() const
    {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // After the command name, which may hold blanks, in parentheses: fields 3 on; utime and
        // stime are fields 14 and 15.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        for (int number = 3; number <= 15 && fields >> field; ++number)
            if (number >= 14)
                ticks += std::strtod(field.c_str(), nullptr);
        return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }

    /// The files it has open (its sockets among them), from /proc; -1 when not listed.
    int openFiles() const
    {
        DIR *folder = ::opendir(("/proc/" + std::to_string(pid_) + "/fd").c_str());
        if (!folder)
            return -1;
        int count = 0;
        while (const dirent *entry = ::readdir(folder))
            count += entry->d_name[0] == '.' ? 0 : 1;
        ::closedir(folder);
        return count;
    }

    /// What it wrote to its standard error stream so far.
    std::string errors() const
    {
        std::ifstream in(errorsPath_);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    /// How many times it wrote `text` to its standard error stream so far.
    std::size_t notices(const std::string &text) const
    {
        const std::string all = errors();
        std::size_t count = 0;
        for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++count;
        return count;
    }

private:
    /// Closes its standard input, which ends it, and waits for it (killed after 10 s).
    void stop()
    {
        if (input_ >= 0)
            ::close(input_);
        input_ = -1;
        for (int waited = 0; waited < 1000; ++waited) {
            if (::waitpid(pid_, nullptr, WNOHANG) != 0)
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
    int input_ = -1;
    std::string errorsPath_;
    nlohmann::json ports_;
};

} // namespace support
