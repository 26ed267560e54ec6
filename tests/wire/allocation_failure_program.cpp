// A client whose allocations fail one at a time. For one operation of the table below it counts
// the allocations the operation makes, then runs it once per allocation in a child process of its
// own, the Nth run with the Nth allocation failing (std::bad_alloc), and sorts the runs:
//
//     normal  the operation ended as it does with memory to spare
//     failed  it threw OvraException with code -1 and "<method>-std::bad_alloc"
//     ended   the process ended (the JSON library's destructors may not throw: std::terminate)
//     wrong   anything else reached the caller (another exception, another code or text)
//
// Started by allocation_failure_test.cpp, whose fake controller answers on the port given:
//
//     allocation_failure_program <operation> <port>
//
// It prints "runs <n> normal <n> failed <n> ended <n> wrong <n>" on its standard output, then one
// line per wrong run.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "ovra_sdk/ovra_sdk.h"

namespace {

// The allocation count of the running operation, and the one to fail (0: none).
long allocations = 0;
long failAt = 0;
bool counting = false;

void *allocate(std::size_t size)
{
    if (counting && ++allocations == failAt)
        throw std::bad_alloc();
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

void *operator new(std::size_t size) { return allocate(size); }
void *operator new[](std::size_t size) { return allocate(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void *operator new[](std::size_t size, const std::nothrow_t &tag) noexcept { return operator new(size, tag); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }

namespace {

using kest::common_interface::OvraException;
using kest::ovra_sdk::RpcClient;

// The arguments, made before any allocation fails: only the client's allocations are counted.
const std::vector<double> kJoints{0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
const std::vector<double> kCog{0.0, 0.0, 0.1};
const std::vector<double> kAom{0.0, 0.0, 0.0};
const std::vector<double> kInertia{0, 0, 0, 0, 0, 0};

/// One operation: what it needs first, and the operation itself, which returns its outcome with
/// memory to spare ("normal") or throws.
struct Operation
{
    const char *method; // the failure texts' method name
    bool loggedIn;      // the client logs in before the operation
    std::function<std::string(RpcClient &)> run;
};

const std::map<std::string, Operation> &operations()
{
    static const std::map<std::string, Operation> table = {
        {"login",
         {"getRobotNames", false,
          [](RpcClient &client) {
              client.login("user", "password");
              return client.getRobotInterface("rob1") ? "normal" : "no robot";
          }}},
        // Parameters of several kinds go out, a whole number comes back.
        {"moveJoint",
         {"moveJoint", true,
          [](RpcClient &client) {
              const auto motion = client.getRobotInterface("rob1")->getMotionControl();
              return motion->moveJoint(kJoints, 1.2, 0.8, 0.01, 0.0) == 0 ? "normal" : "not 0";
          }}},
        // A map of lists comes back.
        {"getKinematicsCompensate",
         {"getKinematicsCompensate", true,
          [](RpcClient &client) {
              const auto config = client.getRobotInterface("rob1")->getRobotConfig();
              return config->getKinematicsCompensate(20.0).size() == 4 ? "normal" : "not 4 entries";
          }}},
        // The controller refuses: its error becomes the exception.
        {"refused",
         {"setPayload", true,
          [](RpcClient &client) {
              const auto config = client.getRobotInterface("rob1")->getRobotConfig();
              try {
                  config->setPayload(1.5, kCog, kAom, kInertia);
              } catch (const OvraException &e) {
                  if (e.code() == -32000 && std::strcmp(e.what(), "setPayload--32000: not now") == 0)
                      return "normal";
                  throw;
              }
              return "answered";
          }}},
    };
    return table;
}

/// How one run of `operation` ended, with its allocation `failing` failing (0: none).
std::string runOnce(const Operation &operation, int port, long failing)
{
    RpcClient client;
    client.setLogHandler([](int, const char *, int, const std::string &) {});
    client.setRequestTimeout(10000);
    if (client.connect("127.0.0.1", port) != 0)
        return "no connect";
    if (operation.loggedIn && client.login("user", "password") != 0)
        return "no login";
    const std::string failed = std::string(operation.method) + "-std::bad_alloc";
    std::string outcome;
    allocations = 0;
    failAt = failing;
    counting = true;
    try {
        outcome = operation.run(client);
    } catch (const OvraException &e) {
        counting = false;
        outcome = e.code() == -1 && e.what() == failed
                      ? "failed"
                      : "OvraException " + std::to_string(e.code()) + " " + e.what();
    } catch (const std::exception &e) {
        counting = false;
        outcome = std::string("escaped ") + e.what();
    } catch (...) {
        counting = false;
        outcome = "escaped, of no standard type";
    }
    counting = false;
    return outcome;
}

/// Runs `operation` in a child process with its allocation `failing` failing.
std::string runInChild(const Operation &operation, int port, long failing)
{
    int out[2];
    if (::pipe(out) != 0)
        return "no pipe";
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        const std::string outcome = runOnce(operation, port, failing);
        (void)!::write(out[1], outcome.data(), outcome.size());
        ::_exit(0);
    }
    ::close(out[1]);
    std::string outcome;
    char buffer[512];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        outcome.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return "ended";
    return outcome;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || !operations().count(argv[1]))
        return 1;
    const Operation &operation = operations().at(argv[1]);
    const int port = std::atoi(argv[2]);

    const std::string unhindered = runOnce(operation, port, 0);
    const long runs = allocations;
    if (unhindered != "normal") {
        std::printf("without failures: %s\n", unhindered.c_str());
        return 2;
    }
    std::map<std::string, long> counts{{"normal", 0}, {"failed", 0}, {"ended", 0}, {"wrong", 0}};
    std::vector<std::string> wrong;
    for (long n = 1; n <= runs; ++n) {
        const std::string outcome = runInChild(operation, port, n);
        if (counts.count(outcome)) {
            ++counts[outcome];
        } else {
            ++counts["wrong"];
            wrong.push_back("allocation " + std::to_string(n) + ": " + outcome);
        }
    }
    std::printf("runs %ld normal %ld failed %ld ended %ld wrong %ld\n", runs, counts["normal"], counts["failed"],
                counts["ended"], counts["wrong"]);
    for (const auto &line : wrong)
        std::printf("%s\n", line.c_str());
    return 0;
}
