// A client whose memory runs out in the middle of a frame: the process's address space is
// limited while a JSON-RPC reply or a real-time record larger than what is left arrives, then
// lifted again. Started by memory_limit_test.cpp, whose fake controller sends the frames:
//
//     memory_limit_program rpc <port>    a call whose reply cannot be buffered, the next call, a reconnect
//     memory_limit_program rtde <port>   a record that cannot be buffered, then a reconnect
//
// Each step prints one line on the standard error stream; the test compares them.

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "ovra_sdk/ovra_sdk.h"

namespace {

using kest::common_interface::OvraException;
using namespace std::chrono_literals;

void say(const std::string &line) { std::fprintf(stderr, "%s\n", line.c_str()); }

// Leaves the process `headroom` bytes of address space beyond what it holds now.
bool limitMemory(rlim_t headroom)
{
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    if (!(statm >> pages))
        return false;
    const rlimit limit{pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + headroom, RLIM_INFINITY};
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

void liftMemoryLimit()
{
    const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_AS, &none);
}

template <typename Condition>
bool waitFor(Condition condition)
{
    for (int i = 0; i < 1000 && !condition(); ++i)
        std::this_thread::sleep_for(10ms);
    return condition();
}

template <typename Call>
std::string outcome(Call call)
{
    try {
        return call();
    } catch (const OvraException &e) {
        return std::to_string(e.code()) + " " + e.what();
    }
}

std::string joints(kest::ovra_sdk::RpcClient &client)
{
    std::string text;
    for (double q : client.getRobotInterface("rob1")->getRobotState()->getJointPositions())
        text += (text.empty() ? "" : ",") + std::to_string(static_cast<int>(q));
    return text;
}

int runRpc(int port)
{
    kest::ovra_sdk::RpcClient client;
    client.setLogHandler([](int, const char *, int, const std::string &) {});
    client.setRequestTimeout(30000); // however slowly a loaded machine sends the large reply
    if (client.connect("127.0.0.1", port) != 0 || client.login("u", "p") != 0)
        return 2;
    if (!limitMemory(16u << 20))
        return 3;
    say("large: " + outcome([&] { return joints(client); }));
    liftMemoryLimit();
    client.setRequestTimeout(5000);
    say("next: " + outcome([&] { return joints(client); }));
    say(std::string("connected: ") + (client.hasConnected() ? "yes" : "no"));
    const int connected = client.connect("127.0.0.1", port);
    say("reconnect: " + std::to_string(connected) + " " + std::to_string(client.login("u", "p")));
    say("after: " + outcome([&] { return joints(client); }));
    say("again: " + outcome([&] { return joints(client); }));
    return 0;
}

int runRtde(int port)
{
    kest::ovra_sdk::RtdeClient client;
    client.setLogHandler([](int, const char *, int, const std::string &) {});
    std::atomic<long> last{0};
    const auto onRecord = [&](kest::ovra_sdk::InputParser &p) { last = static_cast<long>(p.popInt64()); };
    client.subscribe(5, onRecord);
    if (client.connect("127.0.0.1", port) != 0 || client.login("u", "p") != 0)
        return 2;
    if (!waitFor([&] { return last == 1; }))
        return 4;
    if (client.setTopic(true, {"input_int_registers_0"}, 10.0, 1) != 1)
        return 5;
    if (!limitMemory(3u << 19)) // 1.5 MiB: a 4 MiB frame cannot be buffered
        return 3;
    // The service sends the large record once it has this one.
    client.publish(1, [](kest::ovra_sdk::OutputBuilder &b) { b.push(1); });
    const bool lost = waitFor([&] { return !client.hasConnected(); });
    liftMemoryLimit();
    say(std::string("lost: ") + (lost ? "yes" : "no"));
    const int connected = client.connect("127.0.0.1", port);
    say("reconnect: " + std::to_string(connected) + " " + std::to_string(client.login("u", "p")));
    client.subscribe(5, onRecord); // a dropped link took the subscribers with it
    // The service sends record 2 again and again from now on: one reaches the new link.
    say(std::string("after: ") + (waitFor([&] { return last == 2; }) ? "2" : std::to_string(last)));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 1;
    // Every thread allocates from the one arena whose growth the limit bounds (a thread's own
    // arena reserves its address space up front), and large blocks always come from mmap.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const std::string mode = argv[1];
    const int port = std::stoi(argv[2]);
    return mode == "rpc" ? runRpc(port) : mode == "rtde" ? runRtde(port)
                                                         : 1;
}
