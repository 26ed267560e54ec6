#pragma once

// Objects made by __new__ alone. pybind11 makes a Python object first and its native object in
// __init__, so an object whose __init__ never ran (`RpcClient.__new__(RpcClient)`, or the robot
// API handles, which Python cannot construct) holds no native object; pybind11 would hand its
// methods uninitialised memory in its place.

#include <pybind11/pybind11.h>

namespace kest {
namespace pyovra {

namespace py = pybind11;

/// Puts one check in front of every function of the module (methods, property accessors and
/// module functions of every class and enumeration it defines): an argument, `self` included,
/// that holds no native object raises TypeError before anything is converted or called, as a
/// subclass that skips its base's __init__ does. Called once, after the contents are defined.
void refuseUninitialisedObjects(py::module_ &m);

} // namespace pyovra
} // namespace kest
