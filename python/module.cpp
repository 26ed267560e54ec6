// The init function of the module pyovra_sdk.

#include "bindings.h"
#include "collector_visits.h"
#include "uninitialised_objects.h"
#include "version_check.h"

namespace {

pybind11::module_::module_def moduleDef;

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
    auto m = pybind11::module_::create_extension_module("pyovra_sdk", nullptr, &moduleDef);
    try {
        defineContents(m);
        return m.ptr();
    }
    PYBIND11_CATCH_INIT_EXCEPTIONS
}
