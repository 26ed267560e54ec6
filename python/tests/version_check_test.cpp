/*
 * Checks interpreterMatches against a table of built and running version texts, and checks the
 * wording of kVersionMismatch. Each VersionCase row becomes one instance of a parameterised test.
 * caseName turns the row into that instance's name, and PrintTo makes a failing row readable.
 */
#include <cctype>
#include <cstdio>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "version_check.h"

namespace {

// One table row: the version the module was built for, the interpreter's version text, and the
// verdict expected. Either text may be null.
struct VersionCase
{
    const char *built;
    const char *running;
    bool matches;
};

// gtest finds this overload by argument-dependent lookup when it prints a row. Null pointers print
// as "(null)" because streaming a null char pointer is undefined.
void PrintTo(const VersionCase &c, std::ostream *out)
{
    *out << '"' << (c.built ? c.built : "(null)") << "\" vs \"" << (c.running ? c.running : "(null)") << '"';
}

// "3.6" against "3.6.8 (default...": 3_6_vs_3_6_8_default_...
std::string caseName(const testing::TestParamInfo<VersionCase> &info)
{
    // Example: row 0 with "3.6" and "3.6.8 (default, ..." keeps "3.6.8 (defau" (12 characters) and
    // builds "0_3.6_vs_3.6.8 (defau". The loop below turns that into "0_3_6_vs_3_6_8__defau". The
    // index prefix keeps names distinct even when two rows reduce to the same text.
    std::string name = std::to_string(info.index) + "_" + (info.param.built ? info.param.built : "null") + "_vs_" +
                       (info.param.running ? std::string(info.param.running).substr(0, 12) : "null");
    // gtest accepts only letters, digits and underscores in test names. The cast to unsigned char
    // keeps isalnum defined for bytes above 127.
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

class InterpreterMatches : public testing::TestWithParam<VersionCase>
{
};

TEST_P(InterpreterMatches, FollowsTheVersionRule)
{
    const VersionCase &c = GetParam();
    // The streamed text is printed only when the expectation fails.
    EXPECT_EQ(kest::pyovra::interpreterMatches(c.built, c.running), c.matches)
        << "built " << (c.built ? c.built : "(null)") << ", running " << (c.running ? c.running : "(null)");
}

// The boundary rows: "3.60.0" fails for "3.6" because the next character, '0', is a digit.
// "3.11a7" passes for "3.11" because 'a' is not a digit. "3." fails because it is shorter than the
// prefix.
INSTANTIATE_TEST_SUITE_P(
    Table, InterpreterMatches,
    testing::Values(VersionCase{"3.6", "3.6.8 (default, Nov 16 2020, 16:55:22) [GCC 4.8.5]", true},
                    VersionCase{"3.6", "3.6", true},
                    VersionCase{"3.6", "3.6+", true},
                    VersionCase{"3.6", "3.7.1", false},
                    VersionCase{"3.6", "3.60.0", false},
                    VersionCase{"3.6", "3.5.9", false},
                    VersionCase{"3.6", "2.7.18", false},
                    VersionCase{"3.6", "3.", false},
                    VersionCase{"3.6", "", false},
                    VersionCase{"3.11", "3.11.2 (main, Mar 13 2023, 12:18:29) [GCC 12.2.0]", true},
                    VersionCase{"3.11", "3.11a7", true},
                    VersionCase{"3.11", "3.1.4", false},
                    VersionCase{"3.11", "3.110.0", false},
                    VersionCase{"3.1", "3.11.2", false},
                    VersionCase{"3.1", "3.1.0", true},
                    VersionCase{"", "3.11.2", false},
                    VersionCase{nullptr, "3.11.2", false},
                    VersionCase{"3.11", nullptr, false}),
    caseName);

TEST(VersionMismatchText, NamesBothVersions)
{
    char text[256];
    // The first %s must take the built version and the second the running text, in that order.
    std::snprintf(text, sizeof text, kest::pyovra::kVersionMismatch, "3.11", "3.7.1 (default)");
    EXPECT_STREQ(text, "Python version mismatch: module was compiled for Python 3.11, but the interpreter "
                       "version is incompatible: 3.7.1 (default).");
}

} // namespace
