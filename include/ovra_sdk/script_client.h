#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "ovra_sdk/export.h"
#include "ovra_sdk/handlers.h"

namespace kest {
namespace ovra_sdk {

/// Writes the body of a named script (see `ScriptClient::send`). Every operation returns the
/// writer, so calls chain. Only `append` and `end` write text; the statement operations write
/// nothing.
///
/// The writer handed to a callback belongs to that one send call: once the call has returned,
/// the script is closed and the writer must not be used (see `shareScriptWriter`).
class OVRA_SDK_API ScriptWriter
{
public:
    /// Destroys this writer; copies made by shareScriptWriter keep the script.
    virtual ~ScriptWriter();

    /// Writes the first `count` characters of `text` unchanged (the whole text when `count` is
    /// larger than its length).
    virtual ScriptWriter &append(const std::string &text, std::size_t count) = 0;
    /// Writes `line` and a line end (LF).
    virtual ScriptWriter &append(const std::string &line) = 0;
    /// A joint-move statement: writes nothing; throws once the script is closed.
    virtual ScriptWriter &moveJoint() = 0;
    /// A linear-move statement: writes nothing; throws once the script is closed.
    virtual ScriptWriter &moveLine() = 0;
    /// An if statement: writes nothing; throws once the script is closed.
    virtual ScriptWriter &ifCondition() = 0;
    /// An else statement: writes nothing; throws once the script is closed.
    virtual ScriptWriter &elseCondition() = 0;
    /// An else-if statement: writes nothing; throws once the script is closed.
    virtual ScriptWriter &elseIfCondition() = 0;
    /// A while statement: writes nothing; throws once the script is closed.
    virtual ScriptWriter &whileCondition() = 0;
    /// Writes "end" and a line end.
    virtual ScriptWriter &end() = 0;

protected:
    /// Writers are made by the SDK.
    ScriptWriter() = default;
    /// Copies write into the same script.
    ScriptWriter(const ScriptWriter &) = default;
    /// Copies write into the same script.
    ScriptWriter &operator=(const ScriptWriter &) = default;
};

/// A writer that may be kept beyond the callback that received `writer`: while that send call
/// runs it writes into the same script; afterwards every use throws OvraException (code -1).
/// Meant for language bindings, which cannot bound how long a callback keeps its argument.
/// Throws OvraException (code -1) when `writer` was not handed out by a `ScriptClient`.
OVRA_SDK_API std::shared_ptr<ScriptWriter> shareScriptWriter(ScriptWriter &writer);

/// Called with a variable's name and its value as text ("{1, 2.5}", "nil", "true", ...).
using VariableUpdateHandler = std::function<void(const std::string &name, const std::string &value)>;
/// Called with a script error's data as JSON text.
using ScriptErrorHandler = std::function<void(const std::string &data)>;
/// Called with a script error's data and traceback as JSON texts (the traceback is empty when the
/// error has none).
using ScriptError2Handler = std::function<void(const std::string &data, const std::string &traceback)>;
/// Writes a script body; its result is not used.
using ScriptBody = std::function<int(ScriptWriter &writer)>;

/// The script channel of the controller: sends robot scripts and receives the script service's
/// events (variable updates and script errors).
///
/// Mode 0 talks TCP to a numeric IPv4 address and port; mode 1 talks to the controller's local
/// socket "/run/kest/script.socket" (the arguments of `connect` are then ignored). A client made
/// with any other mode has no link: `connect` and every other operation fail (-1 or false).
///
/// Each client runs one polling thread from construction to destruction; while logged in it
/// reads the service's events and calls the handlers, one at a time. Handlers may call the
/// client's operations. Handlers can be replaced at any time.
///
/// Events belong to the link they were read on: those of a link that has been closed (disconnect,
/// lost on its own) or replaced (connect, from a handler or another thread) are never handed on,
/// not even the ones read in the same read as the event whose handler ended the link. None is
/// handed on while logged out: the events read with the one whose handler logged out wait for the
/// next login on the same link. A new link starts logged out. (A handler already running when
/// another thread logs out or disconnects finishes its call; the check is made before each call.)
///
/// The event handler, the variable-update handler and the two script-error handlers may destroy
/// their client (its last copy), on whichever thread they run and from whichever call runs them
/// (the polling thread, `connect`, `hasConnected`, `login`, `disconnect`, `sendFile`). The call
/// that ran the handler still returns (`connect`, `login` and `sendFile` -1, `hasConnected` false,
/// `disconnect` 0); by then the polling thread has ended, or, when the handler ran on it, it ends
/// without calling another handler. The log handler and the body of `send` must not destroy their
/// client.
///
/// Copies share one client: the link and its thread end when the last copy is destroyed, which
/// logs out and disconnects first.
///
/// Results: 0 success, -1 failure; `connect` returns 1 when the link was already connected.
/// A send first makes its text and checks it (time that grows with the text; sendString sends the
/// caller's text without a copy), then blocks until the text has left, 10 s at the most for that
/// write; a send whose write fails drops the link.
///
/// In a process forked while the client was open, the child's copy answers as a client without a
/// link and sends nothing (README, "Processes that fork").
///
/// Events are read into the JSON library's values, which free their arrays and objects through
/// a list they allocate, in a destructor that may not throw: one allocation that fails while an
/// event's JSON is freed (one left half-built by a failure too) ends the process with
/// std::terminate, however much memory is left.
class OVRA_SDK_API ScriptClient
{
public:
    /// Throws std::system_error when the polling thread cannot be started.
    explicit ScriptClient(int mode = 0);
    /// Shares `other`'s client: link, thread and handlers.
    ScriptClient(const ScriptClient &other);
    /// Shares `other`'s client; the client this copy held ends when this was its last copy.
    ScriptClient &operator=(const ScriptClient &other);
    /// The last copy logs out, disconnects and ends the polling thread: joins it, or, when a
    /// handler destroys its own client, leaves it to end once the call that ran the handler
    /// returns.
    ~ScriptClient();

    /// Replaces the log handler (an empty one is ignored). Records of the polling thread come on
    /// that thread.
    void setLogHandler(const LogHandler &handler);
    /// Connects (blocking up to 10 s). Returns 0, 1 when already connected, -1 when the connect
    /// fails. Throws std::system_error for a TCP host text that is no numeric address (a host name).
    /// Over TCP a port outside 0-65535 is refused before any socket is opened: -1 and the Error
    /// record "SCRIPT client connected FAILED: port <port> is outside 0-65535".
    int connect(const std::string &host, int port);
    /// Probes the link without taking data from it; a lost link is dropped and reported to the
    /// event handler. A link that a failed sendString or send dropped reads false, with no call.
    bool hasConnected();
    /// Starts reading events; the credentials are not sent (the service takes none). Waits up to
    /// 1 s for the polling thread to take over; -1 without a link (also when the link ends or is
    /// replaced while login runs) or when it does not (a handler still running, say).
    int login(const std::string &user, const std::string &password);
    /// Whether events are read: true from login until logout, disconnect or the loss of the link.
    bool hasLogined();
    /// Stops reading events; events that arrive meanwhile are delivered after the next login. No
    /// handler call for an event begins once logout is called, also for events already read (they
    /// wait for the next login too); a handler call already running finishes, without logout
    /// waiting for it. Returns 0 (-1 for a client of another mode than 0 and 1, as every operation).
    int logout();
    /// Closes the link and calls the event handler with 1; without a link, returns 0 and does
    /// nothing (-1 for a client of another mode than 0 and 1, as every operation).
    int disconnect();

    /// Sends the file's text and the terminator "\r\n\r\n". A file that cannot be opened or read
    /// sends nothing: -1 and an Error record naming the path. Refused (-1) when the text holds
    /// "\r\n\r\n" before its last four bytes. A failed write drops the link and calls the event
    /// handler with 1.
    int sendFile(const std::string &path);
    /// Sends `script` and the terminator "\r\n\r\n"; refused (-1) like `sendFile`. A failed write
    /// drops the link without calling the event handler: the -1 reports the loss, and
    /// hasConnected() is false after it.
    int sendString(const std::string &script);
    /// Sends the script "def <name>() \n<body>end\n" and the terminator, the body being what
    /// `body` writes. Exceptions of `body` pass out and nothing is sent; an empty `body` throws
    /// std::bad_function_call. A failed write drops the link as sendString's does, without
    /// calling the event handler.
    int send(const std::string &name, const ScriptBody &body);

    /// Replaces the handler of variable updates (an empty one clears it); it is called on the
    /// polling thread. Returns 0.
    int subscribeVariableUpdate(const VariableUpdateHandler &handler);
    /// Not called for an error while a ScriptError2Handler is set.
    int subscribeScriptError(const ScriptErrorHandler &handler);
    /// Replaces the handler of script errors with their traceback (an empty one clears it); while
    /// set, it is called instead of the ScriptErrorHandler. Returns 0.
    int subscribeScriptError2(const ScriptError2Handler &handler);
    /// Called with 1 when the link is lost or closed, except by a failed write of sendString or
    /// send, whose -1 reports the loss.
    int setEventHandler(const EventHandler &handler);

private:
    class Impl;
    std::shared_ptr<Impl> d_;
};

} // namespace ovra_sdk
} // namespace kest
