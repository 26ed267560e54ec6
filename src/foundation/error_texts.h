#pragma once

namespace kest {
namespace common_interface {

/// Text of an SDK return code (a member of `OvraErrorCodes`); "Unkown error occurred." for any
/// other value. The result points into a constant table and lives as long as the program.
const char *returnValue2Str(int code);

/// Unfilled template of a controller message code: each "{}" stands for the next argument of the
/// message, in order. "Debug message {}" for 0, "Max error code" for codes the controller does not
/// define. The result points into a constant table and lives as long as the program.
const char *errorCode2Str(int code);

} // namespace common_interface
} // namespace kest
