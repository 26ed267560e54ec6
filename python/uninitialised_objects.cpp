#include "uninitialised_objects.h"

namespace kest {
namespace pyovra {

namespace {

// pybind11's dispatcher, shared by every function it makes in this module; the check calls it.
PyCFunctionWithKeywords dispatch = nullptr;

/// Whether `object` is a pybind11 object without its native object: its value pointer is set only
/// by __init__ (or by pybind11 when it hands out a native object, by value or by reference).
bool uninitialised(PyObject *object)
{
    if (!PyObject_TypeCheck(object, reinterpret_cast<PyTypeObject *>(py::detail::get_internals().instance_base)))
        return false;
    auto *instance = reinterpret_cast<py::detail::instance *>(object);
    if (instance->simple_layout) // one native object, the case of every class of the module
        return instance->simple_value_holder[0] == nullptr;
    for (auto &part : py::detail::values_and_holders(instance)) {
        if (part.value_ptr() == nullptr)
            return true;
    }
    return false;
}

bool refused(PyObject *argument)
{
    if (!uninitialised(argument))
        return false;
    PyErr_Format(PyExc_TypeError, "%.200s object is not initialised: it was made by __new__ without __init__",
                 py::detail::get_fully_qualified_tp_name(Py_TYPE(argument)).c_str());
    return true;
}

PyObject *checkedDispatch(PyObject *record, PyObject *args, PyObject *kwargs)
{
    const auto *function =
        static_cast<const py::detail::function_record *>(PyCapsule_GetPointer(record, PyCapsule_GetName(record)));
    if (function == nullptr)
        return nullptr;
    // An __init__ (or an enumeration's __setstate__) is what gives its `self` a native object.
    for (Py_ssize_t i = function->is_constructor ? 1 : 0; i < PyTuple_GET_SIZE(args); ++i) {
        if (refused(PyTuple_GET_ITEM(args, i)))
            return nullptr;
    }
    PyObject *name = nullptr;
    PyObject *value = nullptr;
    for (Py_ssize_t position = 0; kwargs != nullptr && PyDict_Next(kwargs, &position, &name, &value);) {
        if (refused(value))
            return nullptr;
    }
    return dispatch(record, args, kwargs);
}

void checkFunction(PyObject *function)
{
    if (function == nullptr || !PyCFunction_Check(function))
        return;
    // One method definition per overload chain, read at every call.
    PyMethodDef *definition = reinterpret_cast<PyCFunctionObject *>(function)->m_ml;
    if (reinterpret_cast<PyCFunctionWithKeywords>(reinterpret_cast<void (*)()>(definition->ml_meth)) == dispatch)
        definition->ml_meth = reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&checkedDispatch));
}

/// A function, a method, a static method, or the accessors of a property, as a class's dictionary
/// holds them.
void checkAttribute(const py::handle &value)
{
    if (PyInstanceMethod_Check(value.ptr())) {
        checkFunction(PyInstanceMethod_GET_FUNCTION(value.ptr()));
    } else if (PyObject_TypeCheck(value.ptr(), &PyStaticMethod_Type)) {
        checkAttribute(value.attr("__func__"));
    } else if (PyObject_TypeCheck(value.ptr(), &PyProperty_Type)) {
        for (const char *accessor : {"fget", "fset", "fdel"})
            checkAttribute(value.attr(accessor));
    } else {
        checkFunction(value.ptr());
    }
}

} // namespace

void refuseUninitialisedObjects(py::module_ &m)
{
    const py::cpp_function sample([] {});
    dispatch = reinterpret_cast<PyCFunctionWithKeywords>(reinterpret_cast<void (*)()>(PyCFunction_GET_FUNCTION(sample.ptr())));
    for (const auto item : py::reinterpret_borrow<py::dict>(PyModule_GetDict(m.ptr()))) {
        checkAttribute(item.second);
        if (PyType_Check(item.second.ptr())) {
            PyObject *members = reinterpret_cast<PyTypeObject *>(item.second.ptr())->tp_dict;
            for (const auto member : py::reinterpret_borrow<py::dict>(members))
                checkAttribute(member.second);
        }
    }
}

} // namespace pyovra
} // namespace kest
