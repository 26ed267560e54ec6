/*
 * Collects the text of one named script through writers whose copies all share one Script record:
 * its text, a mutex and an open flag. Every write locks that record and refuses once the script is
 * closed, and close clears the flag before moving the text out. shareScriptWriter gives a public
 * writer reference a shared copy on the same record. namedScript wraps a body's output in a "def"
 * header and "end".
 */
#include "script/script_writer.h"

#include <algorithm>

#include "ovra_sdk/ovra_exception.h"

namespace kest {
namespace ovra_sdk {

ScriptWriter::~ScriptWriter() = default;

std::shared_ptr<ScriptWriter> shareScriptWriter(ScriptWriter &writer)
{
    // Only writers of this implementation can be shared; any other throws -1. The copy shares the
    // same Script, so it is closed together with the original.
    auto *ours = dynamic_cast<detail::ScriptWriter *>(&writer);
    if (!ours)
        throw common_interface::OvraException(-1, "ScriptWriter was not made by a ScriptClient");
    return std::make_shared<detail::ScriptWriter>(*ours);
}

namespace detail {

ScriptWriter::ScriptWriter() : script_(std::make_shared<Script>()) {}

ScriptWriter::~ScriptWriter() = default;

void ScriptWriter::write(const char *data, std::size_t length)
{
    std::lock_guard<std::mutex> lock(script_->mutex);
    if (!script_->open)
        throw common_interface::OvraException(-1, "ScriptWriter used after its script was sent");
    script_->text.append(data, length);
}

ovra_sdk::ScriptWriter &ScriptWriter::touch()
{
    // Writes zero bytes; the statement methods use it only to throw once the script is closed.
    write("", 0);
    return *this;
}

ovra_sdk::ScriptWriter &ScriptWriter::append(const std::string &text, std::size_t count)
{
    // `count` is clipped to the text's length: appending "abc" with count 10 writes "abc".
    write(text.data(), std::min(count, text.size()));
    return *this;
}

ovra_sdk::ScriptWriter &ScriptWriter::append(const std::string &line)
{
    write((line + '\n').data(), line.size() + 1);
    return *this;
}

ovra_sdk::ScriptWriter &ScriptWriter::moveJoint() { return touch(); }
ovra_sdk::ScriptWriter &ScriptWriter::moveLine() { return touch(); }
ovra_sdk::ScriptWriter &ScriptWriter::ifCondition() { return touch(); }
ovra_sdk::ScriptWriter &ScriptWriter::elseCondition() { return touch(); }
ovra_sdk::ScriptWriter &ScriptWriter::elseIfCondition() { return touch(); }
ovra_sdk::ScriptWriter &ScriptWriter::whileCondition() { return touch(); }

ovra_sdk::ScriptWriter &ScriptWriter::end()
{
    write("end\n", 4);
    return *this;
}

std::string ScriptWriter::close()
{
    std::lock_guard<std::mutex> lock(script_->mutex);
    // The flag is cleared under the lock before the text leaves, so a concurrent write either
    // lands first or throws.
    script_->open = false;
    return std::move(script_->text);
}

std::string namedScript(const std::string &name, const ScriptBody &body)
{
    ScriptWriter writer;
    // Closes the writer even when `body` throws, so any copy the body kept throws afterwards. On
    // the normal path the second close finds the text already taken and its result is discarded.
    struct Closer
    {
        ScriptWriter &writer;
        ~Closer() { writer.close(); }
    } closer{writer};
    // Worked example: name "f" with a body appending "x = 1" yields "def f() ", LF, "x = 1", LF,
    // "end", LF.
    writer.append("def " + name + "() ");
    (void)body(writer);
    writer.end();
    return writer.close();
}

} // namespace detail
} // namespace ovra_sdk
} // namespace kest
