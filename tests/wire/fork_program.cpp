// A program that forks while its three clients are logged in and busy: the real-time subscriber is
// inside its call (held there until the child has ended), the script client waits for events.
// Started by fork_test.cpp, whose fake services it talks to:
//
//     fork_program <ending> <rpc port> <real-time port> <script port>
//
// The child calls the clients it inherited, which answer as clients without a link; makes clients
// of its own, which work; and ends as <ending> says:
//     destroy     destroys the inherited clients, then exit()
//     disconnect  logs them out and disconnects them, destroys them, then exit()
//     exit        exit() with them in static storage: the static destructors destroy them
//     _exit       _exit() with them alive
// The parent waits for the child (10 s at most), lets its subscriber go and checks that its links
// still carry requests, records, publishes, scripts and events. Each step prints one line on the
// standard output stream, the child's first; the test compares them.

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "ovra_sdk/ovra_sdk.h"
#include "support/wait.h"

namespace {

using kest::common_interface::OvraException;
using kest::ovra_sdk::InputParser;
using kest::ovra_sdk::OutputBuilder;
using kest::ovra_sdk::RpcClient;
using kest::ovra_sdk::RtdeClient;
using kest::ovra_sdk::ScriptClient;
using namespace std::chrono_literals;

bool inChild = false;

void say(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string flag(bool value) { return value ? "1" : "0"; }

template <typename Call>
std::string outcome(Call call)
{
    try {
        return std::to_string(call());
    } catch (const OvraException &e) {
        return e.what();
    }
}

/// A flag one thread waits for (10 s at most) and another sets.
class Gate
{
public:
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, 10s, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

void silent(int, const char *, int, const std::string &) {}

/// The three clients, connected and logged in; the real-time one subscribed to a 200 Hz topic of
/// the timestamp, the script one to variable updates.
struct Clients
{
    RpcClient rpc;
    RtdeClient rtde;
    ScriptClient script;
    std::atomic<int> records{0};
    std::atomic<int> events{0};

    Clients(int rpcPort, int rtdePort, int scriptPort, const RtdeClient::Subscriber &subscriber)
    {
        rpc.setLogHandler(silent);
        rtde.setLogHandler(silent);
        script.setLogHandler(silent);
        rpc.setRequestTimeout(5000);
        // One step a line: the operands of + are evaluated in no set order.
        note(rpc.connect("127.0.0.1", rpcPort));
        note(rpc.login("u", "p"));
        note(rtde.connect("127.0.0.1", rtdePort));
        note(rtde.login("u", "p"));
        rtde.subscribe(0, [this, subscriber](InputParser &parser) {
            ++records;
            if (subscriber)
                subscriber(parser);
        });
        note(rtde.setTopic(false, {"timestamp"}, 200.0, 0));
        script.subscribeVariableUpdate([this](const std::string &, const std::string &) { ++events; });
        note(script.connect("127.0.0.1", scriptPort));
        note(script.login("u", "p"));
    }

    void note(int result) { results += (results.empty() ? "" : " ") + std::to_string(result); }

    bool recordsFlow()
    {
        const int before = records;
        return support::waitUntil([&] { return records >= before + 5; });
    }

    bool eventCame(int before)
    {
        return support::waitUntil([&] { return events > before; });
    }

    std::string results;
};

std::unique_ptr<Clients> &inherited()
{
    static std::unique_ptr<Clients> clients;
    return clients;
}

// The inherited clients answer as clients without a link, sending nothing.
void callInherited(Clients &c)
{
    std::string line = "child inherited rpc: connected " + flag(c.rpc.hasConnected());
    line += " logined " + flag(c.rpc.hasLogined());
    line += " names " + std::to_string(c.rpc.getRobotNames().size());
    line += " request " + outcome([&] { return c.rpc.getSystemInfo()->getControlSoftwareVersionCode(); });
    say(line);
    line = "child inherited rtde: connected " + flag(c.rtde.hasConnected());
    line += " logined " + flag(c.rtde.hasLogined());
    line += " version " + std::to_string(c.rtde.getProtocolVersion());
    line += " topic " + std::to_string(c.rtde.setTopic(true, {"timestamp"}, 0.0, 1));
    line += " publish " + std::to_string(c.rtde.publish(0, [](OutputBuilder &builder) { builder.push(1.0); }));
    say(line);
    line = "child inherited script: connected " + flag(c.script.hasConnected());
    line += " logined " + flag(c.script.hasLogined());
    line += " send " + std::to_string(c.script.sendString("inherited = 1"));
    say(line);
}

// The child's own clients work.
void useOwnClients(int rpcPort, int rtdePort, int scriptPort)
{
    Clients own(rpcPort, rtdePort, scriptPort, nullptr);
    say("child own clients: " + own.results);
    say("child own rpc: " + outcome([&] { return own.rpc.getSystemInfo()->getControlSoftwareBuildDate().size(); }));
    say("child own rtde: records " + flag(own.recordsFlow()));
    const int sent = own.script.sendString("child = 1");
    say("child own script: send " + std::to_string(sent) + " event " + flag(own.eventCame(0)));
}

[[noreturn]] void runChild(const std::string &ending, int rpcPort, int rtdePort, int scriptPort)
{
    callInherited(*inherited());
    useOwnClients(rpcPort, rtdePort, scriptPort);
    if (ending == "disconnect") {
        Clients &c = *inherited();
        std::string line = "child logout " + std::to_string(c.rpc.logout());
        line += " " + std::to_string(c.rtde.logout());
        line += " " + std::to_string(c.script.logout());
        line += " disconnect " + std::to_string(c.rpc.disconnect());
        line += " " + std::to_string(c.rtde.disconnect());
        line += " " + std::to_string(c.script.disconnect());
        say(line);
    }
    if (ending == "destroy" || ending == "disconnect")
        inherited().reset();
    say("child ends");
    if (ending == "_exit")
        ::_exit(0);
    std::exit(0);
}

std::string childEnd(pid_t child)
{
    int status = 0;
    bool ended = false; // waitpid reaps the child once: its answer is kept
    support::waitUntil([&] { return ended = ended || ::waitpid(child, &status, WNOHANG) == child; });
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return "still running after 10 s";
    }
    if (WIFEXITED(status))
        return "exited " + std::to_string(WEXITSTATUS(status));
    return "ended by signal " + std::to_string(WTERMSIG(status));
}

} // namespace

// LeakSanitizer counts the parent's threads and what the child keeps of its inherited clients as
// leaks in the child, where they are no leaks: only the parent is checked.
extern "C" __attribute__((visibility("default"))) int __lsan_is_turned_off() { return inChild ? 1 : 0; }

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: fork_program <destroy|disconnect|exit|_exit> <rpc port> <real-time port> "
                             "<script port>\n");
        return 2;
    }
    const std::string ending = argv[1];
    const int rpcPort = std::atoi(argv[2]);
    const int rtdePort = std::atoi(argv[3]);
    const int scriptPort = std::atoi(argv[4]);

    Gate subscriberIn;
    Gate childEnded;
    std::atomic<bool> held{false};
    inherited() = std::make_unique<Clients>(rpcPort, rtdePort, scriptPort, [&](InputParser &) {
        if (!held.exchange(true)) {
            subscriberIn.open();
            childEnded.wait();
        }
    });
    Clients &c = *inherited();
    say("parent clients: " + c.results);
    if (!subscriberIn.wait()) {
        say("parent: no record came");
        return 1;
    }

    const pid_t child = ::fork();
    if (child == 0) {
        inChild = true;
        runChild(ending, rpcPort, rtdePort, scriptPort);
    }
    say("parent: child " + (child > 0 ? childEnd(child) : std::string("not forked")));
    childEnded.open();

    std::string line = "parent rpc: logined " + flag(c.rpc.hasLogined());
    line += " request " + outcome([&] { return c.rpc.getSystemInfo()->getControlSoftwareVersionCode(); });
    say(line);
    line = "parent rtde: connected " + flag(c.rtde.hasConnected());
    line += " logined " + flag(c.rtde.hasLogined());
    line += " records " + flag(c.recordsFlow());
    line += " publish " + std::to_string(c.rtde.publish(1, [](OutputBuilder &builder) { builder.push(2.0); }));
    say(line);
    const int events = c.events;
    line = "parent script: connected " + flag(c.script.hasConnected());
    line += " send " + std::to_string(c.script.sendString("parent = 1"));
    line += " event " + flag(c.eventCame(events));
    say(line);
    inherited().reset(); // before what its subscriber uses goes
    return 0;
}
