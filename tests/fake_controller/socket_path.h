#pragma once

// Local socket paths as the services bind them: a path is taken when nothing is there or when it
// holds a stale socket (one nobody listens on, left by a program that ended); anything else there
// is refused and left as it is. At the end a service removes only the socket it made.

#include <string>
#include <sys/types.h>

namespace fake {

/// Makes `path` ready to bind: removes a stale socket there. Throws std::runtime_error saying what
/// is there when it is anything else (a file, a directory, a socket something listens on).
void clearStaleSocket(const std::string &path);

/// The socket file a service bound at a path: removed at the end unless something else has taken
/// its place since.
class CreatedSocket
{
public:
    CreatedSocket() = default;
    ~CreatedSocket() { remove(); }
    CreatedSocket(const CreatedSocket &) = delete;
    CreatedSocket &operator=(const CreatedSocket &) = delete;

    /// Takes the file now at `path`, which the caller has just bound.
    void take(const std::string &path);
    /// Removes it while it is still the file taken (idempotent).
    void remove();

private:
    std::string path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

} // namespace fake
