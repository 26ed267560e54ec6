/*
 * An exception carrying an integer code and a text, either given whole or built as method, a dash
 * and message; what() returns that text.
 */
#include "ovra_sdk/ovra_exception.h"

namespace kest {
namespace common_interface {

OvraException::OvraException(int code, const std::string &method, const std::string &message)
    : code_(code), text_(method + "-" + message)
{
}

OvraException::OvraException(int code, const std::string &text) : code_(code), text_(text) {}

OvraException::~OvraException() = default;

const char *OvraException::what() const noexcept { return text_.c_str(); }

} // namespace common_interface
} // namespace kest
