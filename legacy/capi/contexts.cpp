// The library and context functions and the login credential.

#include <mutex>
#include <string>

#include "foundation/fork_locks.h"
#include "legacy/capi/context_table.h"
#include "legacy/service/login.h"
#include "ovra_sdk/legacy/capi.h"

namespace {

using kest::legacy::capi::Context;
using kest::legacy::capi::onContext;

/// The login credential setting: the text rs_login passes as user name and password, for every
/// context. Never logged or printed.
class LoginCredential
{
public:
    void set(std::string value)
    {
        std::lock_guard<std::mutex> lock(kest::fork_locks::legacyLoginCredential);
        value_ = std::move(value);
    }
    std::string get() const
    {
        std::lock_guard<std::mutex> lock(kest::fork_locks::legacyLoginCredential);
        return value_;
    }

private:
    std::string value_ = "KVTQ7R"; // the setting's default; guarded by fork_locks::legacyLoginCredential
};

// Never destroyed, like the context table: a callback may log in a context during process exit.
LoginCredential &loginCredential()
{
    static LoginCredential *const credential = new LoginCredential;
    return *credential;
}

} // namespace

extern "C" {

int rs_initialize(void) { return 0; }

int rs_uninitialize(void)
{
    return kest::legacy::guarded([] { return kest::legacy::capi::destroyAllContexts(); });
}

int rs_create_context(int16_t *handle)
{
    if (!handle)
        return kest::legacy::capi::kNoContext;
    return kest::legacy::guarded([&] { return kest::legacy::capi::createContext(*handle); });
}

int rs_destory_context(int16_t handle)
{
    return kest::legacy::guarded([&] { return kest::legacy::capi::destroyContext(handle); });
}

int rs_set_login_credential(const char *credential)
{
    if (!credential || !*credential)
        return kest::legacy::capi::kNoContext;
    return kest::legacy::guarded([&] {
        loginCredential().set(credential);
        return 0;
    });
}

int rs_login(int16_t handle, const char *host, int port)
{
    if (!host)
        return kest::legacy::capi::kNoContext;
    return onContext(handle, [&](Context &c) {
        if (!kest::legacy::validBasePort(port))
            return int(kest::legacy::capi::kOutOfRange);
        const std::string credential = loginCredential().get();
        return c.service.robotServiceLogin(host, port, credential.c_str(), credential.c_str());
    });
}

int rs_logout(int16_t handle)
{
    return onContext(handle, [](Context &c) { return c.service.robotServiceLogout(); });
}

int rs_get_login_status(int16_t handle, bool *connected)
{
    if (!connected)
        return kest::legacy::capi::kNoContext;
    return onContext(handle, [&](Context &c) {
        c.service.robotServiceGetConnectStatus(*connected);
        return 0;
    });
}

} // extern "C"
