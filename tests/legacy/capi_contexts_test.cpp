#include "capi_fixture.h"

namespace legacy_test {
namespace {

TEST(CapiContexts, ALoggedInContextAnswersAndAnUnknownHandleIsRefused)
{
    CapiFixture f;
    bool connected = false;
    EXPECT_EQ(rs_get_login_status(f.handle, &connected), 0);
    EXPECT_TRUE(connected);
    connected = false;
    EXPECT_EQ(rs_get_login_status(kUnknownHandle, &connected), 1002);
    EXPECT_FALSE(connected);
    EXPECT_EQ(rs_get_login_status(f.handle, nullptr), 1002);
}

} // namespace
} // namespace legacy_test
