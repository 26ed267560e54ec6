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
    /// Copies code and text.
    OvraException(const OvraException &) = default;
    /// Copies code and text.
    OvraException &operator=(const OvraException &) = default;
    /// Destroys the exception.
    ~OvraException() override;

    /// The text: "<method>-<message>" for a failed remote call, else the message alone.
    const char *what() const noexcept override;
    /// The error code: the JSON-RPC error code of the reply (-32700 or -32603 for a reply that is
    /// no valid JSON-RPC), or -1 for every other failure.
    int code() const noexcept { return code_; }

private:
    int code_;
    std::string text_;
};

} // namespace common_interface
} // namespace kest
