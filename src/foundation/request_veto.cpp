#include "foundation/request_veto.h"

namespace kest {

namespace {
// Trivially destructible: usable from any thread until the process ends.
thread_local RequestVeto *innermost = nullptr;
} // namespace

RequestRefused::RequestRefused() : std::runtime_error("request not sent: its call was stopped") {}

RequestVeto::RequestVeto() : outer_(innermost) { innermost = this; }

RequestVeto::~RequestVeto() { innermost = outer_; }

bool RequestVeto::refusesHere() { return innermost && innermost->refuses(); }

} // namespace kest
