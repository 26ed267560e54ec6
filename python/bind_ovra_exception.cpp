// OvraException, and the translation of every native exception that leaves a bound call.
//
// Texts of native exceptions may hold bytes that are not UTF-8 (a controller's message, a parser
// quoting the byte it stopped at): they are decoded with U+FFFD in place of such bytes, so an
// exception never arrives without its message. An exception kept for the caller (see
// blocking_call.h) wins over the native exception that ended the call.

#include "bindings.h"

#include <new>
#include <stdexcept>

#include "ovra_sdk/ovra_exception.h"

namespace kest {
namespace pyovra {

using common_interface::OvraException;

namespace {

/// The text of a native exception with no text of its own.
constexpr const char *kNoText = "Unkown exception";

PyObject *ovraExceptionType = nullptr;

void raise(PyObject *type, const char *text)
{
    const py::object message = toPython(text != nullptr && *text != '\0' ? text : kNoText);
    PyErr_SetObject(type, message.ptr());
}

void translate(std::exception_ptr failure)
{
    if (raiseKept())
        return;
    try {
        std::rethrow_exception(failure);
    } catch (const OvraException &e) {
        raise(ovraExceptionType, e.what());
    } catch (const py::builtin_exception &) {
        throw; // pybind11's own, with texts of its own
    } catch (const std::bad_alloc &e) {
        raise(PyExc_MemoryError, e.what());
    } catch (const std::domain_error &e) {
        raise(PyExc_ValueError, e.what());
    } catch (const std::invalid_argument &e) {
        raise(PyExc_ValueError, e.what());
    } catch (const std::length_error &e) {
        raise(PyExc_ValueError, e.what());
    } catch (const std::out_of_range &e) {
        raise(PyExc_IndexError, e.what());
    } catch (const std::range_error &e) {
        raise(PyExc_ValueError, e.what());
    } catch (const std::overflow_error &e) {
        raise(PyExc_OverflowError, e.what());
    } catch (const std::exception &e) {
        raise(PyExc_RuntimeError, e.what());
    }
}

} // namespace

void bindOvraException(py::module_ &m)
{
    // Raised with the native what() text as its one argument.
    ovraExceptionType = py::exception<OvraException>(m, "OvraException", PyExc_Exception).release().ptr();
    py::register_local_exception_translator(&translate);
}

} // namespace pyovra
} // namespace kest
