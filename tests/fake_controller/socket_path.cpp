#include "socket_path.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <system_error>
#include <unistd.h>

namespace fake {

namespace {

// Whether something listens on the socket at `path`: only a refused connection says no one does.
bool listenedOn(const std::string &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false; // too long to bind as well: bind says so
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Non-blocking: a listener whose backlog is full answers at once too (EAGAIN).
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "cannot check '" + path + "'");
    const int connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    const int error = errno;
    ::close(fd);
    if (connected == 0 || error == EAGAIN || error == EINPROGRESS || error == EPROTOTYPE)
        return true;
    if (error == ECONNREFUSED)
        return false;
    throw std::system_error(error, std::generic_category(), "cannot check the socket '" + path + "'");
}

} // namespace

void clearStaleSocket(const std::string &path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return; // nothing there, or nothing reachable: bind says why
    const std::string quoted = "'" + path + "'";
    if (S_ISREG(info.st_mode))
        throw std::runtime_error(quoted + " is a file, not a socket");
    if (S_ISDIR(info.st_mode))
        throw std::runtime_error(quoted + " is a directory, not a socket");
    if (!S_ISSOCK(info.st_mode))
        throw std::runtime_error(quoted + " is not a socket");
    if (listenedOn(path))
        throw std::runtime_error(quoted + " is a socket something listens on");
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw std::system_error(errno, std::generic_category(), "cannot remove the stale socket " + quoted);
}

void CreatedSocket::take(const std::string &path)
{
    remove();
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return;
    path_ = path;
    device_ = info.st_dev;
    inode_ = info.st_ino;
}

void CreatedSocket::remove()
{
    if (path_.empty())
        return;
    struct stat info;
    if (::lstat(path_.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_dev == device_ &&
        info.st_ino == inode_)
        ::unlink(path_.c_str());
    path_.clear();
}

} // namespace fake
