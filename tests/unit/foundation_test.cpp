/*
 * Tests two foundation pieces: error_stack's codeCompose and mod, which pack and unpack integer
 * error codes, and OvraException, whose code() and what() text must hold through construction,
 * copying and catching as std::exception.
 */
#include <gtest/gtest.h>

#include "ovra_sdk/error_stack.h"
#include "ovra_sdk/ovra_exception.h"

using kest::common_interface::OvraException;
namespace es = kest::error_stack;

TEST(ErrorStack, ComposeWrapsInThirtyTwoBits)
{
    struct Case
    {
        int a, b, c, expected;
    };
    // Each row follows a*1000000 + b*10000 + c taken modulo 2^32. For example, 2148 gives
    // 2148000000, which wraps to 2148000000 - 4294967296 = -2146967296. Parts beyond their place
    // add in: 150 and 20000 give 1500000 + 20000.
    const Case cases[] = {
        {1, 2, 3, 1020003},        {-1, 0, 0, -1000000},     {0, -1, 5, -9995}, {2147, 48, 3647, 2147483647},
        {2148, 0, 0, -2146967296}, {0, 150, 20000, 1520000}, // excess parts add into the higher ones
        {-2148, 0, 0, 2146967296},
    };
    for (const auto &c : cases)
        EXPECT_EQ(es::codeCompose(c.a, c.b, c.c), c.expected) << c.a << "," << c.b << "," << c.c;
}

TEST(ErrorStack, ModKeepsTheSignOfTheCode)
{
    EXPECT_EQ(es::mod(2000001), 1);
    EXPECT_EQ(es::mod(999999), 999999);
    // mod is the remainder by 1000000 with the sign of the code, as C++ % gives it: -1234567
    // yields -234567, and INT_MIN yields -483648.
    EXPECT_EQ(es::mod(-1234567), -234567);
    EXPECT_EQ(es::mod(-2147483647 - 1), -483648);
    EXPECT_EQ(es::mod(es::codeCompose(3, 4, 5)), 40005);
}

TEST(OvraExceptionTest, TextsAndCodes)
{
    // The three-part form joins function and message with '-' even when one of them is empty; the
    // two-part form keeps its text as given.
    const OvraException remote(-1, "getTcpPose", "RPC request timeout.");
    EXPECT_EQ(remote.code(), -1);
    EXPECT_STREQ(remote.what(), "getTcpPose-RPC request timeout.");
    EXPECT_STREQ(OvraException(0, "", "m").what(), "-m");
    EXPECT_STREQ(OvraException(0, "m", "").what(), "m-");

    const OvraException busy(-4, "RPC client is busy(x)");
    EXPECT_EQ(busy.code(), -4);
    EXPECT_STREQ(busy.what(), "RPC client is busy(x)");
}

TEST(OvraExceptionTest, CopyWhilePropagatingKeepsCodeAndText)
{
    try {
        try {
            throw OvraException(-32000, "moveJoint", "-32000: refused");
        } catch (const OvraException &e) {
            throw OvraException(e); // a copy made on the way up
        }
    } catch (const std::exception &e) {
        const auto *ovra = dynamic_cast<const OvraException *>(&e);
        ASSERT_NE(ovra, nullptr);
        EXPECT_EQ(ovra->code(), -32000);
        EXPECT_STREQ(e.what(), "moveJoint--32000: refused");
    }
}
