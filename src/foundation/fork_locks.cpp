#include "foundation/fork_locks.h"

#include <array>

namespace kest {
namespace fork_locks {

// Constant-initialised and trivially destroyed: usable from any static initialiser, thread or exit
// handler.
std::mutex rtdeSeams;
std::mutex requestIds;
std::mutex rpcSocketPath;
std::mutex scriptSocketPath;
std::mutex legacyOutput;
std::mutex legacyTime;
std::mutex legacyHandlerThreads;
std::mutex legacyLoginCredential;
std::mutex defaultLog;

namespace {
std::array<std::mutex *, 9> all()
{
    return {&rtdeSeams,  &requestIds,           &rpcSocketPath,         &scriptSocketPath, &legacyOutput,
            &legacyTime, &legacyHandlerThreads, &legacyLoginCredential, &defaultLog};
}
} // namespace

void lockAll()
{
    for (std::mutex *m : all())
        m->lock();
}

void unlockAll()
{
    for (std::mutex *m : all())
        m->unlock();
}

} // namespace fork_locks
} // namespace kest
