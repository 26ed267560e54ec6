#include "collector_visits.h"

#include <stdexcept>
#include <vector>

namespace kest {
namespace pyovra {

namespace {

// Everything here is guarded by the interpreter lock.
visitproc examining = nullptr;
visitproc reaching = nullptr; // set last: the visits are learnt
bool probeVisited = false;    // a collection has traversed a probe
PyObject *garbage = nullptr;
PyTypeObject *probeType = nullptr;
// The probes waiting for a collection to examine them; dropped once the visits are learnt.
std::vector<PyObject *> &probes = *new std::vector<PyObject *>;

int traverseProbe(PyObject *self, visitproc visit, void *arg)
{
    Py_VISIT(Py_TYPE(self));
    if (reaching != nullptr)
        return 0;
    probeVisited = true;
    // Only the subtraction passes each object itself. A probe is reachable (held here), so the
    // collection's next visit of it is the reaching one, with no Python code run in between.
    if (arg == self)
        examining = visit;
    else if (examining != nullptr && visit != examining)
        reaching = visit;
    return 0;
}

void deallocateProbe(PyObject *self)
{
    PyTypeObject *type = Py_TYPE(self);
    PyObject_GC_UnTrack(self);
    PyObject_GC_Del(self);
    Py_DECREF(type);
}

bool makeProbe()
{
    PyObject *probe = PyType_GenericAlloc(probeType, 0);
    if (probe == nullptr)
        return false;
    probes.push_back(probe);
    return true;
}

void dropProbes()
{
    std::vector<PyObject *> dropped;
    dropped.swap(probes);
    for (PyObject *probe : dropped)
        Py_DECREF(probe);
}

constexpr char kUnguarded[] = "pyovra_sdk cannot keep Python handlers from running while the garbage collector "
                              "takes what they refer to away: ";

/// Makes the first probe and has the youngest objects collected (a collection under way does
/// nothing).
void collectProbe()
{
    static PyType_Slot slots[] = {{Py_tp_traverse, reinterpret_cast<void *>(&traverseProbe)},
                                  {Py_tp_dealloc, reinterpret_cast<void *>(&deallocateProbe)},
                                  {0, nullptr}};
    static PyType_Spec spec = {"pyovra_sdk._CollectorProbe", sizeof(PyObject), 0,
                               Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC, slots};
    const py::module_ gc = py::module_::import("gc");
    // Kept for good, as the collector keeps it. A program that put something else in its place
    // before the import leaves nothing to look in.
    garbage = py::object(gc.attr("garbage")).release().ptr();
    if (!PyList_Check(garbage))
        garbage = py::list().release().ptr();
    probeType = reinterpret_cast<PyTypeObject *>(PyType_FromSpec(&spec));
    if (probeType == nullptr || !makeProbe())
        throw py::error_already_set();
    gc.attr("collect")(0);
}

} // namespace

void learnCollectorVisits()
{
    try {
        collectProbe();
    } catch (py::error_already_set &e) {
        throw std::runtime_error(kUnguarded + std::string(e.what()));
    }
    if (reaching != nullptr) {
        dropProbes();
        return;
    }
    if (probeVisited)
        throw std::runtime_error(kUnguarded + std::string("its collector visits objects in an unknown way"));
    // A collection is under way: it examines nothing made after it began. See the header.
}

CollectorVisit collectorVisit(visitproc visit)
{
    // Both are null until a collection examines a probe, and only then set, in this order.
    if (visit == examining && examining != nullptr)
        return CollectorVisit::Examining;
    return visit == reaching && reaching != nullptr ? CollectorVisit::Reaching : CollectorVisit::Other;
}

bool probeAheadOfClient()
{
    if (reaching != nullptr) {
        dropProbes();
        return true;
    }
    return makeProbe();
}

PyObject *collectorGarbage()
{
    return garbage;
}

} // namespace pyovra
} // namespace kest
