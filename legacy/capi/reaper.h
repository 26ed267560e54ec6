#pragma once

// The library's reaper: one thread, started on first use, that destroys the contexts handed to it.
// A context whose last holder is a call on the context's own real-time polling thread cannot be
// destroyed there (destroying it joins that thread), so its destruction is queued here.

#include <memory>

namespace kest {
namespace legacy {
namespace capi {

struct Context;

/// Queues `context` for destruction on the reaper thread. Never throws: a context that cannot be
/// queued (no memory, no thread) is left alive rather than destroyed on the wrong thread.
void reap(std::unique_ptr<Context> context) noexcept;

/// Waits until every context queued so far is destroyed (tests).
void waitForReaper();

/// In a forked child: forgets the parent's reaper, whose thread does not exist there, without
/// touching it (what it holds stays alive); the child's first context to reap makes a new one.
void forgetReaperAfterFork() noexcept;

} // namespace capi
} // namespace legacy
} // namespace kest
