#pragma once

// The one check of a failed call: the exception it throws, its code and its text. The SDK's
// failures are OvraException; the JSON library's own (from converters used directly) carry an id.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "ovra_sdk/ovra_exception.h"

namespace support {

/// What a failure's text must be. A text given as it is, is the start of the failure's text:
/// library and operating-system texts are matched by their start only. `exactly(text)` is the
/// whole text, for the system's own texts.
struct FailureText
{
    FailureText(const char *start) : text(start) {}
    FailureText(std::string start) : text(std::move(start)) {}

    std::string text;
    bool whole = false;
};

inline FailureText exactly(std::string text)
{
    FailureText t(std::move(text));
    t.whole = true;
    return t;
}

inline int codeOf(const kest::common_interface::OvraException &e) { return e.code(); }
inline int codeOf(const nlohmann::json::exception &e) { return e.id; }

/// Checks that `fn` throws an `Exception` with exactly `code` and the text `text`. The call is
/// made once: gmock's Throws() matcher calls it a second time to explain a mismatch, which
/// against a fake's one-shot replies reports some other failure.
template <class Exception = kest::common_interface::OvraException, class Fn>
void expectFailure(Fn &&fn, int code, const FailureText &text)
{
    try {
        fn();
        ADD_FAILURE() << "no exception, expected " << code << " " << text.text;
    } catch (const Exception &e) {
        EXPECT_EQ(codeOf(e), code) << e.what();
        if (text.whole)
            EXPECT_EQ(std::string(e.what()), text.text);
        else
            EXPECT_THAT(e.what(), testing::StartsWith(text.text));
    }
}

} // namespace support
