#pragma once

// What the garbage collector is doing when it traverses a client (see kept_callables.h). A
// collection visits every object it examines once with one function, to subtract the references
// among them, then visits the reachable ones with another, before any weakref callback or
// finalizer runs; it visits those a finalizer revived again the same way. The two functions are
// CPython's own and not exported: they are learnt from a probe, an object of a type of ours that
// holds nothing, the first time a collection examines one.
//
// The module may be imported while a collection runs (in one of its finalizers or weakref
// callbacks, or on a thread while the collecting thread lets the interpreter lock go), and that
// collection examines nothing made after it began. Then the probes learn from the next one: every
// client made until then is preceded by a probe of its own, so the collection that first examines
// a client has learnt both visits from that probe before it visits the client (a collection visits
// the objects of a generation in the order they were tracked, and moves them together).

#include <pybind11/pybind11.h>

namespace kest {
namespace pyovra {

enum class CollectorVisit
{
    Examining, // the collection examines the object: it is unreachable unless reached
    Reaching,  // the collection found it reachable (or a finalizer revived it)
    Other,     // anything else: gc.get_referents, gc.get_referrers, ...
};

/// Learns the two visits from a probe collected at once; when a collection is under way, leaves
/// the probes to learn them from the next one. Throws (the import fails) when a collection has
/// examined the probe and they could not be learnt. Called once when the module is imported.
void learnCollectorVisits();

/// What a client's tp_traverse is being called for; the caller holds the interpreter lock.
CollectorVisit collectorVisit(visitproc visit);

/// Called before a client's Python object is made: while the visits are not learnt, places a
/// probe ahead of it. False (a Python error set) when the probe could not be made.
bool probeAheadOfClient();

/// gc.garbage: where the collector keeps what it found unreachable but did not free (under
/// gc.DEBUG_SAVEALL, or reachable from an object it cannot finalize). The list object itself, as
/// the collector holds it; null before the import.
PyObject *collectorGarbage();

} // namespace pyovra
} // namespace kest
