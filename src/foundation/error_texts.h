#pragma once

namespace kest {
namespace common_interface {

/// Text of an SDK return code (a member of `OvraErrorCodes`); "Unkown error occurred." for any
/// other value, a negative one too (pass -15 from RpcClient::connect as 15). The texts are
/// fixed, UTF-8 and mostly Chinese: 5 gives "参数无效" (invalid argument), 16 "输入参数维数不对"
/// (wrong dimension of an input); 11 is English, 7, 9 and 12 are empty. The result points into a
/// constant table and lives as long as the program.
const char *returnValue2Str(int code);

/// Unfilled template of a controller message code: each "{}" stands for the next argument of the
/// message, in order. "Debug message {}" for 0, "Max error code" for codes the controller does not
/// define. The templates are English; those of 20001 to 20016 add a Chinese wording. The
/// result points into a constant table and lives as long as the program.
const char *errorCode2Str(int code);

} // namespace common_interface
} // namespace kest
