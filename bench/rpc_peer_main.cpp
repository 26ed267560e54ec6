// The C++ side of the Python call benchmark (bench/python_call.py):
//   ovra_bench_rpc_peer serve          serves the round-trip peer on a free loopback port, prints
//                                      {"port": N} and runs until its standard input closes;
//   ovra_bench_rpc_peer calls PORT N   makes N calls of SystemInfo::getControlSoftwareVersionCode
//                                      through the public API and prints their timings as JSON.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "ovra_sdk/rpc_client.h"
#include "rpc_peer.h"

namespace {

int serve()
{
    bench::RpcPeer peer;
    std::printf("{\"port\": %u}\n", static_cast<unsigned>(peer.port()));
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

int calls(int port, int count)
{
    kest::ovra_sdk::RpcClient client;
    client.setLogHandler([](int, const char *, int, const std::string &) {});
    client.setRequestTimeout(2000);
    if (client.connect("127.0.0.1", port) != 0) {
        std::fprintf(stderr, "connect failed\n");
        return 1;
    }
    client.login("user", "");
    const auto info = client.getSystemInfo();
    for (int i = 0; i < count / 10 + 1; ++i) // warm-up, as the Python side does
        (void)info->getControlSoftwareVersionCode();

    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(count));
    const auto start = bench::Clock::now();
    for (int i = 0; i < count; ++i) {
        const auto t0 = bench::Clock::now();
        (void)info->getControlSoftwareVersionCode();
        us.push_back(std::chrono::duration<double, std::micro>(bench::Clock::now() - t0).count());
    }
    const double total = std::chrono::duration<double, std::micro>(bench::Clock::now() - start).count();
    const double p99 = bench::percentile(us, 0.99);
    std::printf("{\"p50_us\": %.3f, \"p99_us\": %.3f, \"mean_us\": %.3f}\n", bench::percentile(us, 0.5), p99,
                total / count);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "serve" && argc == 2)
            return serve();
        if (mode == "calls" && argc == 4)
            return calls(std::atoi(argv[2]), std::max(1, std::atoi(argv[3])));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: %s serve | calls PORT COUNT\n", argv[0]);
    return 2;
}
