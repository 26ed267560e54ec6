#include "legacy/capi/context_table.h"

#include <pthread.h>

#include <algorithm>
#include <list>
#include <mutex>

#include "foundation/fork_locks.h"
#include "legacy/capi/reaper.h"
#include "legacy/service/callbacks.h"
#include "legacy/service/login.h"

namespace kest {
namespace legacy {
namespace capi {

namespace {

struct Entry
{
    std::int16_t handle;
    std::shared_ptr<Context> context;
};

// Lists, so that a forked child forgets the parent's contexts without allocating or touching them.
struct Table
{
    std::mutex mutex;
    std::list<Entry> entries;
    std::uint16_t counter = 0;
    std::list<Entry> forgotten; // the contexts of the processes before a forked child: never used
};

// Never destroyed: the polling threads of contexts left open at process exit or library unload
// keep running until the process is gone, and must not meet a destroyed table.
Table &table()
{
    static Table *const instance = new Table;
    return *instance;
}

constexpr std::size_t kCapacity = 32;

bool live(const Table &t, std::int16_t handle)
{
    return std::any_of(t.entries.begin(), t.entries.end(),
                       [&](const Entry &entry) { return entry.handle == handle; });
}

// Set while an application thread ends contexts itself (rs_destory_context, rs_uninitialize): a
// context whose last holder lets go then is destroyed on that thread. Any other last holder (a call
// that outlived the end of its context, a callback's end of a context) hands it to the reaper.
thread_local bool endingContexts = false;

void release(Context *context) noexcept
{
    if (endingContexts)
        delete context;
    else
        reap(std::unique_ptr<Context>(context));
}

// Stops the callbacks before the context's end returns, so none starts afterwards with a user
// argument the application may free; the log function goes too, which a call still running on the
// context or the destruction could reach. On an application thread the end also waits for a
// callback that runs (the topic handlers hold callback_mutex). A callback's end of a context never
// waits: the callback running on the other context's polling thread may be ending this one's.
void end(std::shared_ptr<Context> context)
{
    ServiceInterface::Impl &d = context->impl();
    context->ended = true;
    kest::legacy::stopCallbacks(d);
    // Its running calls send nothing more and return: a callback waited for below may be waiting
    // for one of them (for the way-point list a track holds, say).
    kest::legacy::endRunningCalls(d);
    const bool onApplicationThread = !kest::legacy::onTopicHandler();
    if (onApplicationThread) {
        const std::lock_guard<std::mutex> runningCallbacksDone(d.callback_mutex);
    }
    endingContexts = onApplicationThread;
    context.reset();
    endingContexts = false;
}

} // namespace

std::shared_ptr<Context> findContext(std::int16_t handle)
{
    Table &t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    for (const Entry &entry : t.entries)
        if (entry.handle == handle)
            return entry.context;
    return nullptr;
}

int createContext(std::int16_t &handle)
{
    Table &t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.entries.size() >= kCapacity)
        return kTableFull;
    std::shared_ptr<Context> context(new Context, release);
    // After a wrap, the values of live contexts are skipped (at most 31 of them).
    while (live(t, static_cast<std::int16_t>(t.counter)))
        ++t.counter;
    const auto created = static_cast<std::int16_t>(t.counter++);
    t.entries.push_back({created, std::move(context)});
    handle = created;
    return 0;
}

int destroyContext(std::int16_t handle)
{
    std::shared_ptr<Context> ended;
    {
        Table &t = table();
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = std::find_if(t.entries.begin(), t.entries.end(),
                               [&](const Entry &entry) { return entry.handle == handle; });
        if (it == t.entries.end())
            return kNoContext;
        ended = std::move(it->context);
        t.entries.erase(it);
    }
    end(std::move(ended)); // outside the table's lock: a callback may be calling rs_ functions
    return 0;
}

int destroyAllContexts()
{
    std::list<Entry> ended;
    {
        Table &t = table();
        std::lock_guard<std::mutex> lock(t.mutex);
        ended.swap(t.entries);
    }
    for (Entry &entry : ended)
        end(std::move(entry.context));
    return 0;
}

void setNextHandle(std::uint16_t next)
{
    Table &t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.counter = next;
}

namespace {

// A process that forks while contexts are open: the child has only the thread that forked, so the
// parent's contexts have no polling threads there, and a call, an end or the teardown of one would
// send on the parent's links or join threads that do not exist. The child forgets them without
// touching them: their handles are unknown there (1002), they are never destroyed. The table's
// lock and the library-wide ones are held across the fork, so the child inherits none held by a
// thread it does not have, and its own contexts work. The table's lock comes first: creating a
// context takes library-wide ones under it.
void beforeFork() noexcept
{
    table().mutex.lock();
    fork_locks::lockAll();
}

void afterForkInParent() noexcept
{
    fork_locks::unlockAll();
    table().mutex.unlock();
}

void afterForkInChild() noexcept
{
    kest::legacy::forgetOtherHandlerThreads();
    fork_locks::unlockAll();
    Table &t = table();
    t.forgotten.splice(t.forgotten.end(), t.entries);
    t.mutex.unlock();
    forgetReaperAfterFork();
}

// Installed when the library is loaded.
[[maybe_unused]] const bool forkHandlersInstalled =
    ::pthread_atfork(beforeFork, afterForkInParent, afterForkInChild) == 0;

} // namespace

} // namespace capi
} // namespace legacy
} // namespace kest
