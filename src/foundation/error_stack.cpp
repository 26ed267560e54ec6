#include "ovra_sdk/error_stack.h"

#include <cstdint>

namespace kest {
namespace error_stack {

namespace {
// Two's-complement wrap-around without signed overflow: compute in unsigned 32 bits.
int wrap(std::uint32_t v) { return v <= INT32_MAX ? static_cast<int>(v) : -static_cast<int>(~v) - 1; }
} // namespace

int codeCompose(int a, int b, int c)
{
    const auto ua = static_cast<std::uint32_t>(a);
    const auto ub = static_cast<std::uint32_t>(b);
    const auto uc = static_cast<std::uint32_t>(c);
    return wrap((ua * 100u + ub) * 10000u + uc);
}

int mod(int x) { return x % 1000000; }

} // namespace error_stack
} // namespace kest
