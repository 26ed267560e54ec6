#pragma once

#include <exception>
#include <string>

#include "ovra_sdk/export.h"

namespace kest {
namespace common_interface {

/// The one exception type of the robot API: an error code and a text.
///
/// A failed remote call reads "<method>-<message>"; the connector's own failures and the
/// robot lookup carry their message alone.
class OVRA_SDK_API OvraException : public std::exception
{
public:
    /// Stores `code` and the text `method + "-" + message`.
    OvraException(int code, const std::string &method, const std::string &message);
    /// Stores `code` and `text` unchanged.
    OvraException(int code, const std::string &text);
    OvraException(const OvraException &) = default;
    OvraException &operator=(const OvraException &) = default;
    ~OvraException() override;

    const char *what() const noexcept override;
    int code() const noexcept { return code_; }

private:
    int code_;
    std::string text_;
};

} // namespace common_interface
} // namespace kest
