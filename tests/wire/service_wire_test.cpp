// The tests every remote class runs its tables through; each <class>_wire_test.cpp instantiates
// them with its rows.

#include "rpc_fixture.h"

namespace wire {

TEST_P(ServiceWire, EveryMethodSendsItsRequestAndReadsItsResult)
{
    ConnectedClient c;
    const auto rows = GetParam().everyMethod(c);
    support::expectOneRowPerMethod(rows, GetParam().methods);
    support::runWireTable(c.rpc, GetParam().prefix, rows);
    if (GetParam().forms)
        support::runWireTable(c.rpc, GetParam().prefix, GetParam().forms(c));
}

TEST_P(ServiceWire, FailuresKeepTheMethodName)
{
    ConnectedClient c;
    const auto rows = GetParam().failures(c);
    EXPECT_FALSE(rows.empty());
    support::runFailureTable(c.rpc, GetParam().prefix, rows);
}

} // namespace wire
