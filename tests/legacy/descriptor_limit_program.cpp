// A legacy login whose real-time socket cannot be made: the process has descriptors left for
// everything the login opens before it, and none for that socket. Started by
// login_limits_test.cpp, whose fake legacy controller listens on the base port given:
//
//     descriptor_limit_program <base port>
//
// Prints "login <result> status <rs_get_login_status>" on its standard output, after what the login
// wrote there.

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ovra_sdk/legacy/capi.h"

namespace {

int openDescriptors()
{
    int count = 0;
    if (DIR *fds = ::opendir("/proc/self/fd")) {
        while (::readdir(fds))
            ++count;
        ::closedir(fds);
    }
    return count;
}

/// Takes every free descriptor but `left`; returns what it took.
std::vector<int> leaveDescriptors(int left)
{
    const rlimit limit{256, 256}; // above every descriptor open now
    std::vector<int> taken;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        return taken;
    for (int fd; (fd = ::dup(STDIN_FILENO)) >= 0;)
        taken.push_back(fd);
    for (; left > 0 && !taken.empty(); --left) {
        ::close(taken.back());
        taken.pop_back();
    }
    return taken;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 1;
    const int port = std::atoi(argv[1]);
    if (rs_initialize() != 0)
        return 2;
    // How many descriptors a login opens; the real-time socket is the last of them.
    std::int16_t handle = -1;
    if (rs_create_context(&handle) != 0)
        return 3;
    const int before = openDescriptors();
    if (rs_login(handle, "127.0.0.1", port) != 0)
        return 4;
    const int opened = openDescriptors() - before;
    rs_destory_context(handle);

    if (rs_create_context(&handle) != 0)
        return 5;
    const std::vector<int> taken = leaveDescriptors(opened - 1);
    if (taken.empty())
        return 6;
    const int result = rs_login(handle, "127.0.0.1", port);
    for (const int fd : taken)
        ::close(fd);
    bool status = false;
    rs_get_login_status(handle, &status);
    std::printf("login %d status %d\n", result, status ? 1 : 0);
    std::fflush(stdout);
    rs_destory_context(handle);
    rs_uninitialize();
    return 0;
}
