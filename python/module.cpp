// The init function of the module pyovra_sdk.

#include "bindings.h"
#include "collector_visits.h"
#include "uninitialised_objects.h"
#include "version_check.h"

#include <string>

namespace {

namespace py = pybind11;

pybind11::module_::module_def moduleDef;

// The module's types are registered with pybind11 once for the whole interpreter, and its module
// definition serves one module object: a second import under another name (the same file reached
// through another package path, or a copy of it) would register them again and reuse the
// definition, which ends the process at exit. The first import leaves its name where every copy of
// the module finds it, among pybind11's shared data.
constexpr const char *kImportedKey = "pyovra_sdk imported as";
constexpr const char *kImportedTwice =
    "pyovra_sdk is already imported in this process as %s: it cannot be imported a second time under "
    "another name";

/// The name the module was first imported as in this interpreter; null before that.
const std::string *importedAs() { return static_cast<const std::string *>(py::get_shared_data(kImportedKey)); }

void noteImportedAs(const py::module_ &m)
{
    // Never freed: the interpreter's shared data outlives every module.
    py::set_shared_data(kImportedKey, new std::string(py::str(m.attr("__name__"))));
}

void defineContents(pybind11::module_ &m)
{
    using namespace kest::pyovra;
    bindRuntimeMachine(m);
    bindSystemInfo(m);
    bindMath(m);
    bindSerial(m);
    bindSocket(m);
    bindRegisterControl(m);
    bindRobotInterface(m);
    bindRobotConfig(m);
    bindMotionControl(m);
    bindForceControl(m);
    bindIoControl(m);
    bindSyncMove(m);
    bindRobotAlgorithm(m);
    bindRobotManage(m);
    bindRobotState(m);
    bindTrace(m);
    bindOvraApi(m);
    bindRpcClient(m);
    bindRtdeClient(m);
    bindScriptClient(m);
    bindScriptWriter(m);
    bindInputParser(m);
    bindOutputBuilder(m);
    bindEnums(m);
    bindRobotMsg(m);
    bindRtdeRecipe(m);
    bindOvraException(m);
    bindTextFunctions(m);
    refuseUninitialisedObjects(m);
    watchInterpreterExit();
    learnCollectorVisits();
    watchSignalsDuringWaits();
}

} // namespace

PYBIND11_PLUGIN_IMPL(pyovra_sdk)
{
    // The module is made for the interpreter version it was built with; another one would
    // misread its objects.
    static const char built[] = PYBIND11_TOSTRING(PY_MAJOR_VERSION) "." PYBIND11_TOSTRING(PY_MINOR_VERSION);
    if (!kest::pyovra::interpreterMatches(built, Py_GetVersion())) {
        PyErr_Format(PyExc_ImportError, kest::pyovra::kVersionMismatch, built, Py_GetVersion());
        return nullptr;
    }
    PYBIND11_ENSURE_INTERNALS_READY
    if (const std::string *first = importedAs()) {
        PyErr_Format(PyExc_ImportError, kImportedTwice, first->c_str());
        return nullptr;
    }
    auto m = pybind11::module_::create_extension_module("pyovra_sdk", nullptr, &moduleDef);
    try {
        noteImportedAs(m);
        defineContents(m);
        return m.ptr();
    }
    PYBIND11_CATCH_INIT_EXCEPTIONS
}
