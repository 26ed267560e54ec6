#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "ovra_sdk/script_client.h"

namespace kest {
namespace ovra_sdk {
namespace detail {

/// Collects the text of one named script. Copies write into the same script; once the script is
/// closed every operation throws OvraException (code -1), so a writer kept by a binding past its
/// callback fails cleanly instead of touching a finished send.
class ScriptWriter : public ovra_sdk::ScriptWriter
{
public:
    ScriptWriter();
    ScriptWriter(const ScriptWriter &other) = default;
    ScriptWriter &operator=(const ScriptWriter &other) = default;
    ~ScriptWriter() override;

    ovra_sdk::ScriptWriter &append(const std::string &text, std::size_t count) override;
    ovra_sdk::ScriptWriter &append(const std::string &line) override;
    ovra_sdk::ScriptWriter &moveJoint() override;
    ovra_sdk::ScriptWriter &moveLine() override;
    ovra_sdk::ScriptWriter &ifCondition() override;
    ovra_sdk::ScriptWriter &elseCondition() override;
    ovra_sdk::ScriptWriter &elseIfCondition() override;
    ovra_sdk::ScriptWriter &whileCondition() override;
    ovra_sdk::ScriptWriter &end() override;

    /// Ends the script: later uses of any copy throw. Returns the text collected.
    std::string close();

private:
    struct Script
    {
        std::mutex mutex;
        std::string text;
        bool open = true;
    };

    void write(const char *data, std::size_t length);
    ovra_sdk::ScriptWriter &touch(); // a statement: checks the writer, writes nothing

    std::shared_ptr<Script> script_;
};

/// The named script without its terminator: "def ", `name`, "() ", LF, what `body` wrote, "end",
/// LF. Neither part is examined or escaped. `body`'s result is ignored; its exceptions pass out
/// (an empty `body` throws std::bad_function_call). The writer is closed when this returns.
std::string namedScript(const std::string &name, const ScriptBody &body);

} // namespace detail
} // namespace ovra_sdk
} // namespace kest
