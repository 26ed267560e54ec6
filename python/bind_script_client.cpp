// ScriptClient: the script channel, over TCP when made from Python.
//
// Deleted without the interpreter lock (its destructor joins the polling thread, which may be
// waiting for the lock to call a handler); every call runs without it. The handlers it keeps take
// part in garbage collection, and are not called once the client is going away (see
// kept_callables.h). A send body runs on the caller's thread: what it raises (or a result that is
// no int) is raised by send, and nothing is sent. The text of sendString is converted in slices,
// between which a pending signal's handler runs: Ctrl-C ends the conversion of a large script too.

#include "bindings.h"
#include "kept_callables.h"

#include "ovra_sdk/script_client.h"

#include <algorithm>
#include <string>

namespace kest {
namespace pyovra {

/// The text of a script, from str (as UTF-8), bytes or bytearray, as every text argument.
struct ScriptText
{
    std::string value;
};

namespace {

using ovra_sdk::ScriptClient;

// Converted between two signal checks: a few milliseconds' work.
constexpr std::size_t kSliceBytes = 4u << 20;

/// What a signal's handler raised between two slices ends the conversion, and so the call.
void checkSignals()
{
    if (PyErr_CheckSignals() != 0)
        throw py::error_already_set();
}

void appendInSlices(std::string &text, const char *data, std::size_t size)
{
    text.reserve(text.size() + size);
    for (std::size_t at = 0; at < size; at += kSliceBytes) {
        checkSignals();
        text.append(data + at, std::min(kSliceBytes, size - at));
    }
}

/// A str that is not all ASCII, encoded slice by slice; false (a TypeError for the caller, as for
/// any text argument) when it holds a lone surrogate.
bool encodeInSlices(PyObject *source, std::string &text)
{
    const Py_ssize_t length = PyUnicode_GET_LENGTH(source);
    const auto slice = static_cast<Py_ssize_t>(kSliceBytes / 4); // code points of up to 4 bytes each
    // Room for the longest encoding the string's kind allows, so that growing never copies what
    // is there (untouched room costs address space only).
    const int kind = PyUnicode_KIND(source);
    text.reserve(static_cast<std::size_t>(length) * (kind == PyUnicode_1BYTE_KIND ? 2 : kind == PyUnicode_2BYTE_KIND ? 3
                                                                                                                     : 4));
    for (Py_ssize_t at = 0; at < length; at += slice) {
        checkSignals();
        const auto part = py::reinterpret_steal<py::object>(PyUnicode_Substring(source, at, std::min(length, at + slice)));
        Py_ssize_t size = 0;
        const char *utf8 = part ? PyUnicode_AsUTF8AndSize(part.ptr(), &size) : nullptr;
        if (utf8 == nullptr) {
            PyErr_Clear();
            return false;
        }
        text.append(utf8, static_cast<std::size_t>(size));
    }
    return true;
}

bool loadScriptText(PyObject *source, std::string &text)
{
    if (PyUnicode_Check(source)) {
        if (!PyUnicode_IS_ASCII(source))
            return encodeInSlices(source, text);
        appendInSlices(text, static_cast<const char *>(PyUnicode_DATA(source)),
                       static_cast<std::size_t>(PyUnicode_GET_LENGTH(source)));
        return true;
    }
    if (PyBytes_Check(source)) {
        appendInSlices(text, PyBytes_AS_STRING(source), static_cast<std::size_t>(PyBytes_GET_SIZE(source)));
        return true;
    }
    if (PyByteArray_Check(source)) {
        // A signal's handler may change the array between slices: each slice reads it as it is.
        for (std::size_t at = 0; at < static_cast<std::size_t>(PyByteArray_GET_SIZE(source)); at += kSliceBytes) {
            checkSignals();
            const auto size = static_cast<std::size_t>(PyByteArray_GET_SIZE(source));
            if (at < size)
                text.append(PyByteArray_AS_STRING(source) + at, std::min(kSliceBytes, size - at));
        }
        return true;
    }
    return false;
}

} // namespace
} // namespace pyovra
} // namespace kest

namespace pybind11 {
namespace detail {

template <>
struct type_caster<kest::pyovra::ScriptText>
{
    PYBIND11_TYPE_CASTER(kest::pyovra::ScriptText, const_name("str"));

    bool load(handle source, bool) { return kest::pyovra::loadScriptText(source.ptr(), value.value); }
};

} // namespace detail
} // namespace pybind11

namespace kest {
namespace pyovra {

namespace {
int sendString(PyClient<ScriptClient> &client, const ScriptText &script) { return client.sendString(script.value); }
} // namespace

void bindScriptClient(py::module_ &m)
{
    py::class_<PyClient<ScriptClient>, std::shared_ptr<PyClient<ScriptClient>>>(m, "ScriptClient",
                                                                                collectable<ScriptClient>())
        .def(py::init([] { return makeClient<ScriptClient>(0); }))
        .def("setLogHandler", keeping<&ScriptClient::setLogHandler>, release)
        .def("connect", &ScriptClient::connect, release)
        .def("disconnect", &ScriptClient::disconnect, release)
        .def("hasConnected", &ScriptClient::hasConnected, release)
        .def("login", &ScriptClient::login, release)
        .def("logout", &ScriptClient::logout, release)
        .def("hasLogined", &ScriptClient::hasLogined, release)
        .def("sendFile", &ScriptClient::sendFile, release)
        .def("sendString", &sendString, release)
        .def("send", &ScriptClient::send, release)
        .def("subscribeVariableUpdate", keeping<&ScriptClient::subscribeVariableUpdate>, release)
        .def("subscribeScriptError", keeping<&ScriptClient::subscribeScriptError>, release)
        .def("subscribeScriptError2", keeping<&ScriptClient::subscribeScriptError2>, release);
}

} // namespace pyovra
} // namespace kest
