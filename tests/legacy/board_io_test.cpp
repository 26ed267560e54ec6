// Board and tool IO by name and by address, and the list readers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "legacy_control_fixture.h"

using namespace legacy_test;
using namespace ovra_robot_namespace;
using fake::RpcReply;

namespace {

// Casts any int unchecked, so rows can pass kinds such as -1, 2, 8 or 9 and expect the service to
// refuse them with 10002.
RobotIoType kind(int type) { return static_cast<RobotIoType>(type); }

// Keeps the list's order, so comparing with an expected vector checks both which IO are listed and
// in what order.
std::vector<std::string> namesOf(const std::vector<RobotIoDesc> &list)
{
    std::vector<std::string> names;
    for (const auto &entry : list)
        names.push_back(entry.io_name);
    return names;
}

// Same order as namesOf, so names and addresses of one listing can be checked entry by entry.
std::vector<int> addressesOf(const std::vector<RobotIoDesc> &list)
{
    std::vector<int> addresses;
    for (const auto &entry : list)
        addresses.push_back(entry.io_addr);
    return addresses;
}

// An answer that fails a reading, and the code the reading then gives.
struct FailedAnswer
{
    // Label for SCOPED_TRACE only.
    const char *name;
    // What the fake controller answers in place of the normal reply: a JSON-RPC error, a closed
    // link, bytes that are no JSON, or a result of the wrong type.
    RpcReply reply;
    // Code the service must return for that answer, e.g. 10008 for a refusal or 10004 for a lost
    // link or a non-numeric result.
    int result;
};

// The board of the examples: 16 configurable IO, 8 link IO each way.
fake::LegacyControlAnswers::Board board()
{
    // Only the masks change below, so the counts stay at the fixture's defaults of 16 configurable
    // and 8 link IO per direction.
    fake::LegacyControlAnswers::Board b;
    // Bit n is configurable address n; names count with two digits whose second runs 0..7, so SI10
    // is address 8 (see ConfigurationLists).
    b.configurableInputMask = 0x00000005u;  // SI00, SI02
    // SO17 is 1×8+7 = 15, and bit 15 is 0x8000.
    b.configurableOutputMask = 0x00008000u; // SO17 (address 15)
    // Link bits count from address 16: CI02 is 16+2 = 18 and F3 is 16+16 = 32, which lies past the
    // 8 link inputs, so a read of F3 leaves the value alone.
    b.staticLinkInputMask = 0x00010004u;    // bit 2: CI02 (18); bit 16: F3 (32)
    // LO00 is 16+8 = 24, one past the 8 link outputs, so reading it makes no mask request.
    b.staticLinkOutputMask = 0x00000100u;   // bit 8: LO00 (24)
    return b;
}

} // namespace

// --- By name -----------------------------------------------------------------------------------------

TEST(LegacyBoardIo, NamesToAddresses)
{
    // Every reading goes to the by-address reader; the request it makes shows the address.
    const struct
    {
        int type;
        const char *name;
        // 0 for a name the service maps to an address, 10002 for a name refused before any
        // request.
        int result;
        const char *method; // the IO read ("" for none)
        std::string params;
        double value; // 7.5: unchanged
    } rows[] = {
        {0, "SI02", 0, "IoControl.getConfigurableDigitalInputs", "", 1.0},
        {0, "SI10", 0, "IoControl.getConfigurableDigitalInputs", "", 0.0},
        {0, "CI02", 0, "IoControl.getStaticLinkInputs", "", 1.0},
        {0, "CI10", 0, "IoControl.getStaticLinkInputs", "", 0.0}, // address 20
        {0, "LI02", 0, "", "", 7.5},                              // address 26, beyond 24
        {0, "F3", 0, "", "", 7.5},                                // address 32, beyond 24
        {1, "SO17", 0, "IoControl.getConfigurableDigitalOutputs", "", 1.0},
        {1, "LO00", 0, "", "", 7.5}, // address 24, beyond 16 + 8
        {1, "CO00", 0, "IoControl.getStaticLinkOutputs", "", 0.0},
        {5, "U_DO_12", 0, "IoControl.getStandardDigitalOutput", R"({"index":10})", 0.0},
        {4, "U_DI_07", 0, "IoControl.getStandardDigitalInput", R"({"index":7})", 0.0},
        {6, "VI1", 0, "IoControl.getStandardAnalogInput", R"({"index":1})", 3.5},
        {7, "CO1", 0, "IoControl.getStandardAnalogOutput", R"({"index":1})", 0.0},
        // Names that do not fit their kind.
        {0, "X123", 10002, "", "", 7.5},
        {0, "", 10002, "", "", 7.5},
        {0, "SI0", 10002, "", "", 7.5},
        {0, "SIx1", 10002, "", "", 7.5},
        {0, "SO01", 10002, "", "", 7.5},
        {1, "F3", 10002, "", "", 7.5},
        {0, "F10", 10002, "", "", 7.5},
        {5, "U_DO_1", 10002, "", "", 7.5},
        {5, "U_DI_01", 10002, "", "", 7.5},
        {7, "XO1", 10002, "", "", 7.5},
        {7, "CO12", 10002, "", "", 7.5},
        {6, "VO1", 10002, "", "", 7.5},
        {2, "SI00", 10002, "", "", 7.5},
        {8, "T_DI/O_00", 10002, "", "", 7.5},
    };
    // One fixture serves every row, so each row clears the recorded requests before it reads.
    ControlFixture c(board());
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + " " + row.name);
        c.rpc().clearRequests();
        // Any reading that does not assign its output leaves this value, which the row's expected
        // value then matches.
        double value = 7.5;
        EXPECT_EQ(c.service().robotServiceGetBoardIOStatus(kind(row.type), std::string(row.name), value),
                  row.result);
        EXPECT_EQ(value, row.value);
        // Names of the requests this row made, in order; the mask or value read, when there is
        // one, comes after the count requests.
        const auto methods = methodsOf(c.rpc());
        // A refused name must fail before anything is sent to the controller.
        if (row.result != 0) {
            EXPECT_TRUE(methods.empty());
        }
        // Mask reads send no parameters, so their params text is empty; indexed reads carry the
        // index the name maps to, e.g. U_DO_12 gives 1×8+2 = 10.
        if (*row.method) {
            ASSERT_FALSE(methods.empty());
            EXPECT_EQ(methods.back(), robotMethod(row.method));
            EXPECT_EQ(c.rpc().requests().back().paramsText(), row.params);
        } else if (!methods.empty()) {
            EXPECT_THAT(methods.back(), testing::EndsWith("Num"));
        }
    }
}

TEST(LegacyBoardIo, AnalogOutputNamesReachTheirAddresses)
{
    ControlFixture c;
    // Four analog outputs are listed as CO0, CO1, VO0, VO1 at indexes 0..3 (see StatusLists), so
    // VO1 reaches index 3 here.
    c.rpc().on(robotMethod("IoControl.getStandardAnalogOutputNum"), RpcReply::withResult(4));
    c.rpc().on(robotMethod("IoControl.getStandardAnalogOutput"), RpcReply::withResult(2.5));
    // Installed with on(), so these answers hold for the reads and every write row below.
    c.rpc().on(robotMethod("IoControl.setStandardAnalogOutput"), RpcReply::withResult(0));
    double value = 0;
    EXPECT_EQ(c.service().robotServiceGetBoardIOStatus(kind(7), std::string("VO1"), value), 0);
    expectSent(c.rpc(), robotMethod("IoControl.getStandardAnalogOutput"), R"({"index":3})");
    EXPECT_EQ(value, 2.5);

    const struct
    {
        int type;
        const char *name;
        double value;
        int result;
        // The exact requests expected, in order; empty means the write is refused with nothing
        // sent.
        std::vector<Call> calls;
    } writes[] = {
        {7, "VO1", 0.25, 0, {robotCall("IoControl.setStandardAnalogOutput", R"({"index":3,"value":0.25})")}},
        {7, "CO3", 0.5, 0, {robotCall("IoControl.setStandardAnalogOutput", R"({"index":3,"value":0.5})")}},
        {5,
         "U_DO_03",
         1.0,
         0,
         {robotCall("IoControl.setStandardDigitalOutput", R"({"index":3,"value":true})")}},
        {5,
         "U_DO_12",
         0.0,
         0,
         {robotCall("IoControl.setStandardDigitalOutput", R"({"index":10,"value":false})")}},
        {5, "U_DO_1", 1.0, 10002, {}},
        {5, "SO01", 1.0, 10002, {}},
        {7, "VI1", 1.0, 10002, {}},
        {4, "U_DI_01", 1.0, 10002, {}},
        {1, "SO01", 1.0, 10002, {}},
    };
    // The fixture is shared with the read above, so each row clears first and expectCalls sees
    // only its own requests.
    for (const auto &row : writes) {
        SCOPED_TRACE(row.name);
        c.rpc().clearRequests();
        EXPECT_EQ(c.service().robotServiceSetBoardIOStatus(kind(row.type), std::string(row.name), row.value),
                  row.result);
        expectCalls(c.rpc(), row.calls);
    }
    // The by-name writer returns what the address form returns.
    c.rpc().once(robotMethod("IoControl.setStandardDigitalOutput"), RpcReply::withResult(-3));
    EXPECT_EQ(c.service().robotServiceSetBoardIOStatus(kind(5), std::string("U_DO_01"), 1.0), -3);
    c.rpc().once(robotMethod("IoControl.setStandardAnalogOutput"), RpcReply::withError(-32000, "no"));
    // A JSON-RPC error becomes 10008; CO0 reaches index 0 under the same count of four.
    EXPECT_EQ(c.service().robotServiceSetBoardIOStatus(kind(7), std::string("CO0"), 1.0), 10008);
}

// --- By address --------------------------------------------------------------------------------------

TEST(LegacyBoardIo, ReadByAddress)
{
    const struct
    {
        const char *name;
        int type;
        int address;
        int result;
        double value; // 7.5: unchanged
        // Every request of the row, counts included, in the order they are sent.
        std::vector<std::string> calls;
    } rows[] = {
        {"configurable input 0",
         0,
         0,
         0,
         1.0,
         {"IoControl.getConfigurableDigitalInputNum", "IoControl.getConfigurableDigitalInputs"}},
        {"configurable input 1",
         0,
         1,
         0,
         0.0,
         {"IoControl.getConfigurableDigitalInputNum", "IoControl.getConfigurableDigitalInputs"}},
        {"link input 18: bit 2",
         0,
         18,
         0,
         1.0,
         {"IoControl.getConfigurableDigitalInputNum", "IoControl.getStaticLinkInputNum",
          "IoControl.getConfigurableDigitalInputNum", "IoControl.getStaticLinkInputs"}},
        {"beyond both counts",
         0,
         30,
         0,
         7.5,
         {"IoControl.getConfigurableDigitalInputNum", "IoControl.getStaticLinkInputNum",
          "IoControl.getConfigurableDigitalInputNum"}},
        {"negative address", 0, -1, 10002, 7.5, {"IoControl.getConfigurableDigitalInputNum"}},
        {"configurable output 15",
         1,
         15,
         0,
         1.0,
         {"IoControl.getConfigurableDigitalOutputNum", "IoControl.getConfigurableDigitalOutputs"}},
        {"link output 23",
         1,
         23,
         0,
         0.0,
         {"IoControl.getConfigurableDigitalOutputNum", "IoControl.getStaticLinkOutputNum",
          "IoControl.getConfigurableDigitalOutputNum", "IoControl.getStaticLinkOutputs"}},
        {"standard input at the count", 4, 16, 10002, 7.5, {"IoControl.getStandardDigitalInputNum"}},
        {"standard input below 0", 4, -1, 10002, 7.5, {}},
        {"standard output 3",
         5,
         3,
         0,
         0.0,
         {"IoControl.getStandardDigitalOutputNum", "IoControl.getStandardDigitalOutput"}},
        {"analog input 1",
         6,
         1,
         0,
         3.5,
         {"IoControl.getStandardAnalogInputNum", "IoControl.getStandardAnalogInput"}},
        {"analog output 2 of 2", 7, 2, 10002, 7.5, {"IoControl.getStandardAnalogOutputNum"}},
        {"kind 2", 2, 0, 10002, 7.5, {}},
        {"kind 3", 3, 0, 10002, 7.5, {}},
        {"tool kind", 9, 0, 10002, 7.5, {}},
        {"kind -1", -1, 0, 10002, 7.5, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh fixture per row, so the answers start from board() and calls() holds only this
        // row's requests.
        ControlFixture c(board());
        double value = 7.5;
        // Negative addresses differ by kind: a configurable input at -1 is refused after its
        // count, a standard input at -1 before any request, and standard input 16 only after the
        // count of 16 shows it is not below it.
        EXPECT_EQ(c.service().robotServiceGetBoardIOStatus(kind(row.type), row.address, value), row.result);
        EXPECT_EQ(value, row.value);
        std::vector<std::string> expected;
        for (const auto &method : row.calls)
            expected.push_back(robotMethod(method));
        // A link address such as 18 asks the configurable count, the link count and the
        // configurable count again before the link mask, where bit 18−16 = 2 is set; address 30
        // stops after the three counts with result 0 and the value untouched.
        EXPECT_EQ(c.calls(), expected);
    }
}

TEST(LegacyBoardIo, BitNumbersBeyondTheMask)
{
    // With 40 configurable inputs, address 32..39 would need bit 32 and up; with 4 configurable
    // inputs and 20 link inputs, addresses 4..15 would need a negative link bit.
    const struct
    {
        // The board's counts, the address read and the code expected for it.
        int configurable, links, address, result;
        double value;
    } rows[] = {
        {40, 8, 31, 0, 1.0},    {40, 8, 32, 10002, 7.5}, {40, 8, 39, 10002, 7.5},
        {4, 20, 4, 10002, 7.5}, {4, 20, 15, 10002, 7.5}, {4, 20, 16, 0, 0.0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.address);
        fake::LegacyControlAnswers::Board b;
        b.configurableInputs = row.configurable;
        b.staticLinkInputs = row.links;
        // Only bit 31 is set, so address 31 reads 1.0 and any bit number past 31 cannot come from
        // this 32-bit mask.
        b.configurableInputMask = 0x80000000u;
        ControlFixture c(b);
        double value = 7.5;
        // With 20 link inputs, address 16 is link bit 16−16 = 0, low in the link mask, so 0.0;
        // with 4 configurable inputs, addresses 4..15 would be link bits −12..−1 and are refused.
        EXPECT_EQ(c.service().robotServiceGetBoardIOStatus(kind(0), row.address, value), row.result);
        EXPECT_EQ(value, row.value);
        // A refused address may ask counts but must never reach a mask read.
        if (row.result != 0) {
            for (const auto &method : c.calls())
                EXPECT_THAT(method, testing::EndsWith("Num")) << "no mask read";
        }
    }
}

TEST(LegacyBoardIo, WriteByAddress)
{
    const struct
    {
        int type, address;
        double value;
        // Answer to the write request, installed once; rows with no expected call install nothing.
        RpcReply reply;
        int result;
        std::vector<Call> calls;
    } rows[] = {
        {5,
         3,
         0.5,
         RpcReply::withResult(0),
         0,
         {robotCall("IoControl.setStandardDigitalOutput", R"({"index":3,"value":true})")}},
        {5,
         3,
         0.0,
         RpcReply::withResult(0),
         0,
         {robotCall("IoControl.setStandardDigitalOutput", R"({"index":3,"value":false})")}},
        {5,
         2,
         kNaN,
         RpcReply::withResult(0),
         0,
         {robotCall("IoControl.setStandardDigitalOutput", R"({"index":2,"value":true})")}},
        {5,
         40,
         1.0,
         RpcReply::withResult(-3),
         -3,
         {robotCall("IoControl.setStandardDigitalOutput", R"({"index":40,"value":true})")}},
        {7,
         1,
         0.75,
         RpcReply::withResult(0),
         0,
         {robotCall("IoControl.setStandardAnalogOutput", R"({"index":1,"value":0.75})")}},
        {6, 0, 1.0, RpcReply::withResult(0), 10002, {}},
        {4, 0, 1.0, RpcReply::withResult(0), 10002, {}},
        {1, 0, 1.0, RpcReply::withResult(0), 10002, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + "/" + std::to_string(row.address));
        // A fresh fixture per row, so the once() answer and the recorded requests belong to this
        // row alone.
        ControlFixture c;
        // The reply goes on the last expected method, which is the write itself.
        if (!row.calls.empty())
            c.rpc().once(row.calls.back().method, row.reply);
        // Digital writes send true for any nonzero value, NaN included (0.5 gives true, 0.0
        // false); address 40 is sent unchecked and the controller's -3 is returned; kinds 6, 4 and
        // 1 are refused with 10002 before any request.
        EXPECT_EQ(c.service().robotServiceSetBoardIOStatus(kind(row.type), row.address, row.value),
                  row.result);
        expectCalls(c.rpc(), row.calls);
    }
}

TEST(LegacyBoardIo, ByNameReaderReturnsTheAddressFormsResult)
{
    ControlFixture c;
    // Closing the link on the count makes the address form fail with 10004, and the by-name form
    // must return that same code.
    c.rpc().once(robotMethod("IoControl.getStandardDigitalOutputNum"), RpcReply::close());
    double value = 7.5;
    EXPECT_EQ(c.service().robotServiceGetBoardIOStatus(kind(5), std::string("U_DO_01"), value), 10004);
    // A failed read leaves the output at its starting value.
    EXPECT_EQ(value, 7.5);
    // The failure text starts with the method name without its interface, then a dash.
    EXPECT_THAT(c.f.output.err(), testing::StartsWith("getStandardDigitalOutputNum-"));
}

// --- Online mode -------------------------------------------------------------------------------------

TEST(LegacyBoardIo, OnlineModes)
{
    fake::LegacyControlAnswers::Board b;
    b.staticLinkInputMask = 0x2u; // CI01 high, CI00 low
    ControlFixture c(b);
    bool online = true, master = false;
    // With only CI01 high, online reads false and master reads true; with only CI00 high (d below)
    // the two swap.
    EXPECT_EQ(c.service().robotServiceIsOnlineMode(online), 0);
    EXPECT_FALSE(online);
    EXPECT_EQ(c.service().robotServiceIsOnlineMasterMode(master), 0);
    EXPECT_TRUE(master);
    // Changing b leaves c as it was; d is built from the board with only CI00 high.
    b.staticLinkInputMask = 0x1u;
    ControlFixture d(b);
    EXPECT_EQ(d.service().robotServiceIsOnlineMode(online), 0);
    EXPECT_TRUE(online);
    EXPECT_EQ(d.service().robotServiceIsOnlineMasterMode(master), 0);
    EXPECT_FALSE(master);

    // on() makes every later link-mask read fail with a JSON-RPC error.
    d.rpc().on(robotMethod("IoControl.getStaticLinkInputs"), RpcReply::withError(-32000, "no"));
    online = true;
    EXPECT_EQ(d.service().robotServiceIsOnlineMode(online), 10008);
    // Unlike the master read below, a failed online read writes false to its output instead of
    // leaving it.
    EXPECT_FALSE(online);
}

TEST(LegacyBoardIo, FailedMasterModeReadLeavesTheOutputUntouched)
{
    const FailedAnswer rows[] = {
        {"refused read", RpcReply::withError(-32000, "no"), 10008},
        {"lost link", RpcReply::close(), 10004},
    };
    for (const auto &row : rows) {
        // Both starting values are tried, so an output written on failure shows whichever way it
        // went.
        for (const bool before : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (before ? ", true before" : ", false before"));
            fake::LegacyControlAnswers::Board b;
            b.staticLinkInputMask = before ? 0x0u : 0x2u; // the opposite of what the output holds
            ControlFixture c(b);
            // Only the mask read fails; the counts before it are answered normally.
            c.rpc().once(robotMethod("IoControl.getStaticLinkInputs"), row.reply);
            bool master = before;
            EXPECT_EQ(c.service().robotServiceIsOnlineMasterMode(master), row.result);
            // The output keeps its starting value, not the one the mask would have given.
            EXPECT_EQ(master, before);
            // The same four requests as a link read by address; the failing mask read is the last,
            // nothing is asked after it.
            EXPECT_EQ(c.calls(),
                      (std::vector<std::string>{robotMethod("IoControl.getConfigurableDigitalInputNum"),
                                                robotMethod("IoControl.getStaticLinkInputNum"),
                                                robotMethod("IoControl.getConfigurableDigitalInputNum"),
                                                robotMethod("IoControl.getStaticLinkInputs")}));
        }
    }
}

// --- Lists -------------------------------------------------------------------------------------------

TEST(LegacyBoardIo, ConfigurationLists)
{
    fake::LegacyControlAnswers::Board b;
    b.configurableOutputs = 10; // also the count of type 0's first group
    // Sixteen link inputs cover CI00..CI13 (8), LI00..LI05 (6) and F1, F2, at addresses 16..31.
    b.staticLinkInputs = 16;
    const struct
    {
        const char *name;
        std::vector<int> types;
        int result;
        // Names expected after the pre-existing entry, in order.
        std::vector<std::string> names;
        std::vector<int> addresses;
    } rows[] = {
        {"standard digital inputs",
         {4},
         0,
         {"U_DI_00", "U_DI_01", "U_DI_02", "U_DI_03", "U_DI_04", "U_DI_05", "U_DI_06", "U_DI_07", "U_DI_10",
          "U_DI_11"},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"kind 2", {2}, 10002, {}, {}},
        {"4, 2, 5",
         {4, 2, 5},
         10002,
         {"U_DI_00", "U_DI_01", "U_DI_02", "U_DI_03", "U_DI_04", "U_DI_05", "U_DI_06",
          "U_DI_07", "U_DI_10", "U_DI_11", "U_DO_00", "U_DO_01", "U_DO_02", "U_DO_03",
          "U_DO_04", "U_DO_05", "U_DO_06", "U_DO_07", "U_DO_10", "U_DO_11"},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"configurable outputs and the twelve link outputs",
         {1},
         0,
         {"SO00", "SO01", "SO02", "SO03", "SO04", "SO05", "SO06", "SO07", "SO10", "SO11", "CO00",
          "CO01", "CO02", "CO03", "CO10", "CO11", "CO12", "CO13", "LO00", "LO01", "LO02", "LO03"},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}},
        {"configurable and link inputs",
         {0},
         0,
         {"SI00", "SI01", "SI02", "SI03", "SI04", "SI05", "SI06", "SI07", "SI10",
          "SI11", "CI00", "CI01", "CI02", "CI03", "CI10", "CI11", "CI12", "CI13",
          "LI00", "LI01", "LI02", "LI03", "LI04", "LI05", "F1",   "F2"},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}},
        {"analog", {6, 7, -1, 8}, 10002, {"VI0", "VI1", "CO0", "CO1"}, {0, 1, 0, 1}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ControlFixture c(b);
        // Counts of 10 give U_DI_00..U_DI_07, U_DI_10, U_DI_11: the last digit runs 0..7, so
        // address 8 is named 10.
        c.rpc().on(robotMethod("IoControl.getStandardDigitalInputNum"), RpcReply::withResult(10));
        c.rpc().on(robotMethod("IoControl.getStandardDigitalOutputNum"), RpcReply::withResult(10));
        // A pre-existing entry shows that the reader appends instead of clearing the list.
        RobotIoDesc existing{};
        existing.io_addr = 99;
        std::vector<RobotIoDesc> list{existing};
        std::vector<RobotIoType> types;
        for (int type : row.types)
            types.push_back(kind(type));
        // A refused kind such as 2, -1 or 8 makes the result 10002 but does not end the listing:
        // the kinds after it are still listed, as rows 4, 2, 5 and analog show.
        EXPECT_EQ(c.service().robotServiceGetBoardIOConfig(types, list), row.result);
        // One more for the pre-existing entry.
        ASSERT_EQ(list.size(), row.names.size() + 1);
        EXPECT_EQ(list[0].io_addr, 99) << "appended, not cleared";
        list.erase(list.begin());
        EXPECT_EQ(namesOf(list), row.names);
        EXPECT_EQ(addressesOf(list), row.addresses);
        for (const auto &entry : list) {
            // Configuration entries carry no value: -1.0 and an empty id.
            EXPECT_EQ(entry.io_value, -1.0);
            EXPECT_EQ(entry.io_id[0], '\0');
        }
        // Nothing is written to the error output, even for a listing with refused kinds.
        EXPECT_EQ(c.f.output.err(), "");
    }
}

TEST(LegacyBoardIo, CountsAskedBeforeEveryEntry)
{
    ControlFixture c;
    // The count is answered 2; calls() then shows three count requests for a listing of two
    // entries.
    fake::answerInTurn(c.rpc(), robotMethod("IoControl.getStandardDigitalInputNum"), {2});
    std::vector<RobotIoDesc> list;
    EXPECT_EQ(c.service().robotServiceGetBoardIOConfig({kind(4)}, list), 0);
    EXPECT_EQ(c.calls(), std::vector<std::string>(3, robotMethod("IoControl.getStandardDigitalInputNum")));

    // A failing count ends the listing with its code (ListsEndAtACountThatCannotBeRead); a count
    // beyond 256 is refused.
    c.rpc().clearRequests();
    // The first count request answers 2, so one entry is appended before the second request fails.
    c.rpc().once(robotMethod("IoControl.getStandardDigitalInputNum"), RpcReply::withResult(2));
    c.rpc().once(robotMethod("IoControl.getStandardDigitalInputNum"), RpcReply::withError(-32000, "no"));
    list.clear();
    EXPECT_EQ(c.service().robotServiceGetBoardIOConfig({kind(4)}, list), 10008);
    // The entry made before the failure stays.
    EXPECT_EQ(list.size(), 1u);
    // The error text is the bare method, a dash, the JSON-RPC code, a colon and the message.
    EXPECT_EQ(c.f.output.err(), "getStandardDigitalInputNum--32000: no\n");

    const struct
    {
        int count;
        int result;
        std::size_t entries;
    } counts[] = {{256, 0, 256}, {257, 10002, 0}, {2000000000, 10002, 0}, {-5, 0, 0}};
    for (const auto &row : counts) {
        SCOPED_TRACE(row.count);
        // on() replaces the analog input count for each row; the list is cleared so each row
        // counts only its own entries.
        c.rpc().on(robotMethod("IoControl.getStandardAnalogInputNum"), RpcReply::withResult(row.count));
        list.clear();
        EXPECT_EQ(c.service().robotServiceGetBoardIOConfig({kind(6)}, list), row.result);
        EXPECT_EQ(list.size(), row.entries);
    }
}

namespace {

/// A list reader of the service: appends the IO of `types` to `list`, returns the result.
using ListReader =
    std::function<int(ServiceInterface &, const std::vector<RobotIoType> &, std::vector<RobotIoDesc> &)>;

// Both readers must end the same way on a failure, so the failure tests run each of them in turn
// on one fixture.
const std::pair<const char *, ListReader> kListReaders[] = {
    {"configuration list",
     [](ServiceInterface &s, const std::vector<RobotIoType> &types, std::vector<RobotIoDesc> &list) {
         return s.robotServiceGetBoardIOConfig(types, list);
     }},
    {"status list",
     [](ServiceInterface &s, const std::vector<RobotIoType> &types, std::vector<RobotIoDesc> &list) {
         return s.robotServiceGetBoardIOStatus(types, list);
     }},
};

// Converts a row's ints to kinds, keeping their order.
std::vector<RobotIoType> kinds(const std::vector<int> &types)
{
    std::vector<RobotIoType> out;
    for (const int type : types)
        out.push_back(kind(type));
    return out;
}

/// The name a failure text starts with: the method without its interface.
std::string bareName(const std::string &method) { return method.substr(method.rfind('.') + 1); }

} // namespace

// A count that the controller refuses or answers with something unreadable ends the listing with
// the failure's code and text, as any failed remote call does: a board is never reported without IO
// because its count could not be read. What was listed before stays.
TEST(LegacyBoardIo, ListsEndAtACountThatCannotBeRead)
{
    // Code -7 as a JSON-RPC error maps to 10010 rather than 10008; bytes that are no JSON give
    // 10008, while a count of the wrong type gives 10004.
    const FailedAnswer failures[] = {
        {"refused", RpcReply::withError(-32000, "no"), 10008},
        {"refused with the code of an unreadable answer", RpcReply::withError(-7, "bad"), 10010},
        {"an answer that is no JSON", RpcReply::raw("sixteen"), 10008},
        {"a count that is no number", RpcReply::withResult("sixteen"), 10004},
    };
    // Every count the list readers ask, failing the first time it is asked: after the entries of
    // another kind, or for the link inputs after their own kind's first group.
    const struct
    {
        const char *name;
        std::vector<int> types;
        // The count made to fail; for kind 0's first group it is the configurable output count
        // (see ConfigurationLists).
        const char *count;
        // Names listed before the failure, which must stay in the list.
        std::vector<std::string> kept;
    } rows[] = {
        {"configurable inputs", {6, 0}, "IoControl.getConfigurableDigitalOutputNum", {"VI0", "VI1"}},
        {"link inputs", {0}, "IoControl.getStaticLinkInputNum", {"SI00", "SI01"}},
        {"configurable outputs", {6, 1}, "IoControl.getConfigurableDigitalOutputNum", {"VI0", "VI1"}},
        {"standard digital inputs", {6, 4}, "IoControl.getStandardDigitalInputNum", {"VI0", "VI1"}},
        {"standard digital outputs", {6, 5}, "IoControl.getStandardDigitalOutputNum", {"VI0", "VI1"}},
        {"standard analog inputs", {4, 6}, "IoControl.getStandardAnalogInputNum", {"U_DI_00", "U_DI_01"}},
        {"standard analog outputs", {6, 7}, "IoControl.getStandardAnalogOutputNum", {"VI0", "VI1"}},
    };
    fake::LegacyControlAnswers::Board b;
    // Two configurable outputs keep kind 0's first group to SI00, SI01 before the link input count
    // is asked.
    b.configurableOutputs = 2;
    for (const auto &row : rows) {
        for (const auto &failure : failures) {
            // One fixture per row and failure, shared by both readers; each reader installs its
            // own once() failure.
            ControlFixture c(b);
            // These counts answer 2, so a kind listed before the failing one adds exactly two
            // entries, e.g. VI0, VI1.
            for (const char *count :
                 {"IoControl.getStandardDigitalInputNum", "IoControl.getStandardAnalogInputNum"})
                c.rpc().on(robotMethod(count), RpcReply::withResult(2));
            for (const auto &[reader, read] : kListReaders) {
                SCOPED_TRACE(std::string(row.name) + ", " + failure.name + ", " + reader);
                c.rpc().clearRequests();
                c.f.output.clear();
                // once() fails only the next request for that count, so each reader meets a fresh
                // failure.
                c.rpc().once(robotMethod(row.count), failure.reply);
                std::vector<RobotIoDesc> list;
                EXPECT_EQ(read(c.service(), kinds(row.types), list), failure.result);
                EXPECT_EQ(namesOf(list), row.kept);
                const auto calls = c.calls();
                ASSERT_FALSE(calls.empty());
                // The failed count must be the last request sent.
                EXPECT_EQ(calls.back(), robotMethod(row.count)) << "nothing is asked after the failure";
                EXPECT_THAT(c.f.output.err(), testing::StartsWith(bareName(row.count) + "-"));
            }
        }
    }
}

// A count not answered within the request time-out ends the listing with 10004 and the time-out's
// text. It is the listing's first request, so no answered request runs under the short time-out.
TEST(LegacyBoardIo, ListsEndAtACountNotAnsweredInTime)
{
    const struct
    {
        int type;
        const char *count;
    } rows[] = {
        {0, "IoControl.getConfigurableDigitalOutputNum"}, {1, "IoControl.getConfigurableDigitalOutputNum"},
        {4, "IoControl.getStandardDigitalInputNum"},      {5, "IoControl.getStandardDigitalOutputNum"},
        {6, "IoControl.getStandardAnalogInputNum"},       {7, "IoControl.getStandardAnalogOutputNum"},
    };
    for (const auto &row : rows) {
        ControlFixture c;
        // Set on the service's RPC client, not on the fake controller.
        c.impl().rpc->setRequestTimeout(50);
        for (const auto &[reader, read] : kListReaders) {
            SCOPED_TRACE(std::to_string(row.type) + ", " + reader);
            c.rpc().clearRequests();
            c.f.output.clear();
            // The fake never answers this one request.
            c.rpc().once(robotMethod(row.count), RpcReply::silence());
            std::vector<RobotIoDesc> list;
            EXPECT_EQ(read(c.service(), {kind(row.type)}, list), 10004);
            EXPECT_TRUE(list.empty());
            // The request timed out before the controller need have read it.
            EXPECT_TRUE(c.rpc().waitForRequests(1, std::chrono::seconds(10)));
            EXPECT_EQ(c.calls(), std::vector<std::string>{robotMethod(row.count)});
            // The time-out's own text follows the bare method and the dash.
            EXPECT_EQ(c.f.output.err(), bareName(row.count) + "-RPC request timeout.\n");
        }
    }
}

TEST(LegacyBoardIo, StatusLists)
{
    fake::LegacyControlAnswers::Board b = board();
    // Two configurable outputs limit kind 0's first group to SI00, SI01.
    b.configurableOutputs = 2;
    ControlFixture c(b);
    // Four analog outputs are listed as CO0, CO1, VO0, VO1.
    c.rpc().on(robotMethod("IoControl.getStandardAnalogOutputNum"), RpcReply::withResult(4));
    // Each index i is answered 0.5 + i, so the values show which index each name read: 0.5, 1.5,
    // 2.5, 3.5.
    c.rpc().on(robotMethod("IoControl.getStandardAnalogOutput"), [](const fake::RpcRequest &request) {
        return RpcReply::withResult(0.5 + request.params["index"].get<int>());
    });
    std::vector<RobotIoDesc> list;
    EXPECT_EQ(c.service().robotServiceGetBoardIOStatus(std::vector<RobotIoType>{kind(7), kind(0)}, list), 0);
    EXPECT_EQ(namesOf(list),
              std::vector<std::string>({"CO0", "CO1", "VO0", "VO1", "SI00", "SI01", "CI00", "CI01", "CI02",
                                        "CI03", "CI10", "CI11", "CI12", "CI13"}));
    std::vector<double> values;
    for (const auto &entry : list)
        values.push_back(entry.io_value);
    // SI00 reads 1 and SI01 0 from mask 0x5; of the eight link inputs only CI02 (bit 2) reads 1,
    // and F3's bit 16 lies past them, so it is not listed.
    EXPECT_EQ(values,
              std::vector<double>({0.5, 1.5, 2.5, 3.5, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0}));
}

// A value that cannot be read ends the status list with its code, as a count does: an IO that
// could not be read is never listed as one that is off. The entries read before it stay.
TEST(LegacyBoardIo, StatusListEndsAtAValueThatCannotBeRead)
{
    const FailedAnswer failures[] = {
        {"refused", RpcReply::withError(-32000, "no"), 10008},
        {"an answer that is no JSON", RpcReply::raw("half"), 10008},
        {"a value that is no number", RpcReply::withResult("half"), 10004},
    };
    for (const auto &failure : failures) {
        SCOPED_TRACE(failure.name);
        ControlFixture c;
        c.rpc().on(robotMethod("IoControl.getStandardAnalogOutputNum"), RpcReply::withResult(4));
        // The first value read succeeds with 0.5, the second gets the failure.
        c.rpc().once(robotMethod("IoControl.getStandardAnalogOutput"), RpcReply::withResult(0.5));
        c.rpc().once(robotMethod("IoControl.getStandardAnalogOutput"), failure.reply);
        // Clearing after the setup makes calls() show only the listing's requests.
        c.rpc().clearRequests();
        std::vector<RobotIoDesc> list;
        EXPECT_EQ(c.service().robotServiceGetBoardIOStatus(std::vector<RobotIoType>{kind(7)}, list),
                  failure.result);
        // CO0, read before the failure, stays with its value.
        ASSERT_EQ(namesOf(list), std::vector<std::string>{"CO0"});
        EXPECT_EQ(list[0].io_value, 0.5);
        EXPECT_EQ(c.calls().back(), robotMethod("IoControl.getStandardAnalogOutput"))
            << "nothing asked after it";
        EXPECT_THAT(c.f.output.err(), testing::StartsWith("getStandardAnalogOutput-"));
    }
}

// --- Tool IO -----------------------------------------------------------------------------------------

TEST(LegacyToolIo, SupplyVoltage)
{
    const struct
    {
        int type, domain, readType;
        double volts;
    } rows[] = {{2, 24, 2, 24.0}, {1, 12, 1, 12.0}, {0, 0, 0, 0.0}, {5, 0, 0, 0.0}};
    ControlFixture c;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.type);
        c.rpc().clearRequests();
        EXPECT_EQ(c.service().robotServiceSetToolPowerVoltageType(static_cast<ToolPowerType>(row.type)), 0);
        expectCalls(c.rpc(), {robotCall("IoControl.setToolVoltageOutputDomain",
                                        R"({"domain":)" + std::to_string(row.domain) + "}")});
        // Starting value 9 shows that the read overwrites the output.
        auto type = static_cast<ToolPowerType>(9);
        EXPECT_EQ(c.service().robotServiceGetToolPowerVoltageType(type), 0);
        EXPECT_EQ(type, row.readType);
        // -1 shows that the read overwrites the volts.
        double volts = -1;
        EXPECT_EQ(c.service().robotServiceGetToolPowerVoltageStatus(volts), 0);
        EXPECT_EQ(volts, row.volts);
    }
    // The controller's refusal code is returned as the result.
    c.rpc().once(robotMethod("IoControl.setToolVoltageOutputDomain"), RpcReply::withResult(-3));
    EXPECT_EQ(c.service().robotServiceSetToolPowerVoltageType(TOOL_POWER_OUT_12V), -3);
}

TEST(LegacyToolIo, DirectionsAndOutputs)
{
    ControlFixture c;
    // The fourth IO's type 7 is neither input nor output: the voltage and all four direction
    // requests still go out, the fourth as input false, and the call returns 30000.
    EXPECT_EQ(c.service().robotServiceSetToolPowerTypeAndDigitalIOType(TOOL_POWER_OUT_24V, TOOL_IO_INPUT,
                                                                       TOOL_IO_OUTPUT, TOOL_IO_OUTPUT,
                                                                       static_cast<ToolIOType>(7)),
              30000);
    expectCalls(c.rpc(), {robotCall("IoControl.setToolVoltageOutputDomain", R"({"domain":24})"),
                          robotCall("IoControl.setToolIoInput", R"({"index":0,"input":true})"),
                          robotCall("IoControl.setToolIoInput", R"({"index":1,"input":false})"),
                          robotCall("IoControl.setToolIoInput", R"({"index":2,"input":false})"),
                          robotCall("IoControl.setToolIoInput", R"({"index":3,"input":false})")});
    // Only IO 0 was set as input, so only bit 0 is set.
    EXPECT_EQ(c.answers.toolInputDirections(), 0x1u);

    // Output 2 driven high by name, output 1 low by address, output 0 is an input: refused.
    EXPECT_EQ(c.service().robotServiceSetToolDOStatus(std::string("T_DI/O_02"), IO_STATUS_VALID), 0);
    EXPECT_EQ(c.service().robotServiceSetToolDOStatus(TOOL_DIGITAL_IO_3, IO_STATUS_VALID), 0);
    EXPECT_EQ(c.service().robotServiceSetToolDOStatus(TOOL_DIGITAL_IO_3, IO_STATUS_INVALID), 0);
    EXPECT_EQ(c.answers.toolOutputs(), 0x4u);
    // Writing IO 0, which is an input, returns -3.
    EXPECT_EQ(c.service().robotServiceSetToolDOStatus(std::string("T_DI/O_00"), IO_STATUS_VALID), -3);
    c.rpc().clearRequests();
    // A wrong prefix, a one-digit index, index 4 or an empty name are refused with 10002 and never
    // reach the controller.
    for (const char *name : {"T_DO_02", "T_DI/O_04", "T_DI/O_2", ""})
        EXPECT_EQ(c.service().robotServiceSetToolDOStatus(std::string(name), IO_STATUS_VALID), 10002) << name;
    EXPECT_EQ(c.rpc().requestCount(), 0u);

    // The direction's refusal is its result.
    c.rpc().once(robotMethod("IoControl.setToolIoInput"), RpcReply::withResult(-5));
    EXPECT_EQ(c.service().robotServiceSetToolDigitalIOType(TOOL_DIGITAL_IO_1, TOOL_IO_INPUT), -5);
    EXPECT_EQ(c.service().robotServiceSetToolDigitalIOType(TOOL_DIGITAL_IO_1, TOOL_IO_INPUT), 0);
    EXPECT_EQ(c.answers.toolInputDirections(), 0x3u);
}

TEST(LegacyToolIo, InputsAndLists)
{
    ControlFixture c;
    // Digital inputs 0 and 3 high (0x9), analog inputs 1.25 and -0.5.
    c.answers.setToolInputs(0x9u, {1.25, -0.5});
    // IO 2 becomes an output, so its list entry below gets type 9 instead of 8.
    c.service().robotServiceSetToolDigitalIOType(TOOL_DIGITAL_IO_2, TOOL_IO_OUTPUT);
    c.rpc().clearRequests();

    const struct
    {
        const char *name;
        int result;
        // 7.5 means the output was not written.
        double value;
    } rows[] = {{"T_DI/O_00", 0, 1.0},
                {"T_DI/O_02", 0, 0.0},
                {"T_DI/O_03", 0, 1.0},
                {"T_DI/O_3", 10002, 7.5},
                {"T_DI/O_0x", 0, 1.0}};
    for (const auto &row : rows) {
        double value = 7.5;
        EXPECT_EQ(c.service().robotServiceGetToolIoStatus(row.name, value), row.result) << row.name;
        EXPECT_EQ(value, row.value) << row.name;
    }
    // The request for T_DI/O_00 carries index 0.
    expectSent(c.rpc(), robotMethod("IoControl.getToolDigitalInput"), R"({"index":0})");

    // One default entry ahead shows the list is appended to; its empty name comes first.
    std::vector<RobotIoDesc> list(1);
    EXPECT_EQ(c.service().robotServiceGetAllToolDigitalIOStatus(list), 0);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(namesOf(list),
              std::vector<std::string>({"", "T_DI/O_00", "T_DI/O_01", "T_DI/O_02", "T_DI/O_03"}));
    EXPECT_EQ(list[1].io_type, 8);
    EXPECT_EQ(list[3].io_type, 9);
    EXPECT_EQ(list[4].io_addr, 3);
    EXPECT_EQ(list[1].io_value, 1.0);
    EXPECT_EQ(list[2].io_value, 0.0);
    EXPECT_EQ(list[4].io_value, 1.0);

    list.clear();
    EXPECT_EQ(c.service().robotServiceGetAllToolAIStatus(list), 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(namesOf(list), std::vector<std::string>({"T_AI_00", "T_AI_01"}));
    // Tool analog inputs are listed with type 10 at addresses 0 and 1.
    EXPECT_EQ(list[0].io_type, 10);
    EXPECT_EQ(list[1].io_addr, 1);
    EXPECT_EQ(list[0].io_value, 1.25);
    EXPECT_EQ(list[1].io_value, -0.5);

    // A failure part-way keeps what was appended.
    c.rpc().once(robotMethod("IoControl.getToolAnalogInput"), RpcReply::withResult(3.0));
    c.rpc().once(robotMethod("IoControl.getToolAnalogInput"), RpcReply::withError(-32000, "no"));
    list.clear();
    EXPECT_EQ(c.service().robotServiceGetAllToolAIStatus(list), 10008);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].io_value, 3.0);
}
