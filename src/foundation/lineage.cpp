#include "foundation/lineage.h"

#include <pthread.h>

#include <atomic>

namespace kest {

namespace {

// The forks between the first process and this one; constant-initialised, so usable from any
// static initialiser.
std::atomic<std::uint32_t> forks{0};

void countFork() noexcept { forks.fetch_add(1, std::memory_order_relaxed); }

// Installed when the library is loaded; takes no lock, so its place among other fork handlers
// does not matter.
[[maybe_unused]] const bool forkCounted = ::pthread_atfork(nullptr, nullptr, countFork) == 0;

} // namespace

Lineage::Lineage() noexcept : generation_(forks.load(std::memory_order_relaxed)) {}

bool Lineage::inherited() const noexcept { return generation_ != forks.load(std::memory_order_relaxed); }

} // namespace kest
