#pragma once

#include "ovra_sdk/export.h"

namespace kest {
namespace error_stack {

/// Composite error code a * 1000000 + b * 10000 + c, wrapping in 32-bit two's complement.
OVRA_SDK_API int codeCompose(int a, int b, int c);

/// Remainder of `x` divided by 1000000, with the sign of `x`.
OVRA_SDK_API int mod(int x);

} // namespace error_stack
} // namespace kest
