/*
 * Checks how ClientHandlers keeps its log and event handlers: an empty log handler leaves the one
 * before in place, while an empty event handler removes the current one. Events reach only the
 * handler set last, and an exception from that handler never leaves emitEvent but goes, as text,
 * to an optional failure callback.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/client_handlers.h"
#include "support/log_recorder.h"

using kest::ovra_sdk::ClientHandlers;

TEST(ClientHandlers, AnEmptyLogHandlerKeepsTheOneBefore)
{
    ClientHandlers handlers;
    support::LogRecorder log;
    handlers.setLog(log.handler());
    // Passing nullptr must not clear the log, so the recorder still receives the message below.
    handlers.setLog(nullptr);
    ASSERT_TRUE(handlers.log());
    handlers.log()(0, "file", 1, "kept");
    EXPECT_EQ(log.messages(), std::vector<std::string>{"kept"});
}

TEST(ClientHandlers, EventsReachTheLatestHandlerOnly)
{
    ClientHandlers handlers;
    handlers.emitEvent(1); // none set yet: nothing to call

    std::vector<int> first, second;
    handlers.setEvent([&first](int event) { first.push_back(event); });
    handlers.emitEvent(1);
    handlers.setEvent([&second](int event) { second.push_back(event); });
    handlers.emitEvent(2);
    handlers.setEvent(nullptr); // an event handler may be removed
    handlers.emitEvent(3);

    EXPECT_EQ(first, std::vector<int>{1});
    EXPECT_EQ(second, std::vector<int>{2});
}

TEST(ClientHandlers, AThrowingEventHandlerIsContainedAndReported)
{
    ClientHandlers handlers;
    std::vector<std::string> failures;
    const auto onFailure = [&failures](const std::string &text) { failures.push_back(text); };

    handlers.setEvent([](int) { throw std::runtime_error("event broke"); });
    // The first call has no callback, so only the two later ones add to failures; a thrown int has
    // no what() and is reported as "Unknown exception".
    EXPECT_NO_THROW(handlers.emitEvent(1));
    EXPECT_NO_THROW(handlers.emitEvent(1, onFailure));
    handlers.setEvent([](int) { throw 42; });
    EXPECT_NO_THROW(handlers.emitEvent(1, onFailure));

    EXPECT_EQ(failures, (std::vector<std::string>{"event broke", "Unknown exception"}));
}
