#pragma once

// The core shared by the TCP and the local-socket script connectors: link, login hand-over,
// polling thread, sends, splitting and decoding. A connector is this core plus its transport: a
// table of its log records and the function that opens its socket.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <asio.hpp>

#include "foundation/client_handlers.h"
#include "foundation/deadline_io.h"
#include "foundation/lineage.h"
#include "foundation/log.h"
#include "script/connector_script.h"
#include "script/script_events.h"

namespace kest {
namespace ovra_sdk {

using ScriptSocket = asio::generic::stream_protocol::socket;

/// The records of one send operation.
struct ScriptSendRecords
{
    LogText notConnected;
    LogText notLogined;
    LogText writeFailed;
};

/// What differs between the connectors.
struct ScriptTransport
{
    LogText startPolling;
    LogText pausePolling;
    LogText alreadyConnected;
    LogText login;
    LogText loginTimeout;
    LogText logout;
    LogText disconnectFailed;
    LogText disconnected;
    LogText misplacedTerminator;
    LogText readNotConnected;
    LogText readFailed;
    LogSite parseFailed;
    LogText handlerFailed;
    LogText fileUnreadable;
    ScriptSendRecords sendString;
    ScriptSendRecords sendFile;
    ScriptSendRecords send;

    /// Makes a socket for `host`/`port` and connects it before `deadline`, logging its own
    /// records. Returns null when the connection failed; throws std::system_error where the
    /// connector's connect does.
    std::unique_ptr<ScriptSocket> (*open)(asio::io_context &io, const std::string &host, int port,
                                          const LogHandler &log, io::Clock::time_point deadline);
    /// Prepares a connected socket before reading starts.
    void (*prepareRead)(ScriptSocket &socket);
};

/// Connects the non-blocking `socket` to `endpoint`, waiting until `deadline` at the most.
std::error_code connectBefore(ScriptSocket &socket, const asio::generic::stream_protocol::endpoint &endpoint,
                              io::Clock::time_point deadline);

/// The state of a connector, shared with its polling thread so that a handler that destroys the
/// client from that thread leaves the thread something valid to return to. In a forked child, a
/// channel made by an ancestor is inherited (see foundation/lineage.h): it answers as one never
/// connected whose connects fail, and disconnecting, closing or shutting it down only forsakes it.
class ScriptChannel : public std::enable_shared_from_this<ScriptChannel>
{
public:
    explicit ScriptChannel(const ScriptTransport &transport);
    ~ScriptChannel();
    ScriptChannel(const ScriptChannel &) = delete;
    ScriptChannel &operator=(const ScriptChannel &) = delete;

    /// Starts the polling thread; it holds the channel until it ends.
    void start();
    /// Closes the link and tells the polling thread to end, without waiting for it. Afterwards
    /// nothing is connected, sent or logged, and no handler is called again; a call still running
    /// (the one whose handler destroyed the client) finishes with its failure result.
    void close();
    /// Closes and ends the polling thread: joins it, or lets it finish on its own when called
    /// from it.
    void shutdown();
    /// Whether this process is a forked descendant of the one that made the channel.
    bool inherited() const { return lineage_.inherited(); }

    void setLogHandler(const LogHandler &handler);
    int connect(const std::string &host, int port);
    bool hasConnected();
    int login();
    bool hasLogined() const { return !inherited() && loggedIn_; }
    int logout();
    int disconnect();
    int handleMessage(std::string text);
    int sendFile(const std::string &path);
    int sendString(const std::string &script);
    int send(const std::string &name, const ScriptBody &body);
    int subscribeVariableUpdate(const VariableUpdateHandler &handler);
    int subscribeScriptError2(const ScriptError2Handler &handler);
    int subscribeScriptError(const ScriptErrorHandler &handler);
    int setEventHandler(const EventHandler &handler);

private:
    /// One connected socket. Its descriptor stays open while any thread holds the link, so a
    /// descriptor number is never reused under a thread still working on it; dropping the link
    /// shuts the socket down at once, and the last holder closes it.
    struct Link
    {
        std::unique_ptr<ScriptSocket> socket;
        std::uint64_t generation;
        int fd() const { return static_cast<int>(socket->native_handle()); }
    };
    using LinkPtr = std::shared_ptr<Link>;

    LogHandler logHandler() const;
    bool mayLog() const;
    void log(const LogText &record, const std::string &detail = std::string()) const;
    void emitEvent(int event);

    LinkPtr currentLink() const;
    /// The link probe: the link found up, or null (a lost link is dropped and reported).
    LinkPtr probe();
    LinkPtr takeLink();
    /// Sets the logged-in flag when `link` is still current; false when it has ended meanwhile.
    bool loginOn(const LinkPtr &link);
    bool dropLink(const LinkPtr &link);
    void loseLink(const LinkPtr &link);
    static std::error_code shutdownLink(const Link &link);
    int disconnectLocked();
    void wake();
    void acknowledge();
    bool onPollThread() const { return std::this_thread::get_id() == pollId_; }
    /// In a forked child: closes this process's copies of the channel's descriptors and keeps the
    /// channel for good, without a lock that may wait, a byte sent, a shutdown(2) or a join.
    void forsake();

    /// `makeText(made, text)` points `text` at the script (`made`, which it may fill in, or the
    /// caller's own) and returns true, or logs why it cannot and returns false.
    template <class MakeText>
    int sendChecked(const ScriptSendRecords &records, bool checkTerminator, bool eventOnFailure,
                    MakeText makeText);

    void pollLoop();
    void readWhileLoggedIn();
    void readOnce(const LinkPtr &link);
    /// Hands the events read on `link` to the handlers, while it is current and logged in.
    void deliver(const LinkPtr &link);
    void readFailed(const LinkPtr &link, const std::string &reason);

    const ScriptTransport &transport_;

    std::recursive_mutex linkMutex_; // connect, disconnect, sends, the login hand-over, the thread's wait
    bool sending_ = false;           // a text is being written (under linkMutex_)
    std::condition_variable_any wakeSignal_;
    asio::io_context io_; // owns the sockets; the I/O itself is poll() with deadlines

    mutable std::mutex linkGuard_; // link_, generation_, and loggedIn_ as the link changes
    LinkPtr link_;
    std::uint64_t generation_ = 0;

    std::atomic<bool> alive_{true};
    std::atomic<bool> connected_{false};
    std::atomic<bool> loggedIn_{false};

    const Lineage lineage_;
    std::atomic<bool> forsaken_{false};

    std::mutex ackMutex_;
    std::condition_variable ackSignal_;
    bool acknowledged_ = false;

    int wakeFd_ = -1; // written to wake the polling thread out of its wait for data
    std::thread thread_;
    std::thread::id pollId_;

    // Polling thread only.
    ScriptEventSplitter splitter_;
    std::deque<std::string> ready_; // events of the link read (readGeneration_), not yet handed on
    std::uint64_t readGeneration_ = 0;
    std::vector<char> readBuffer_;

    ClientHandlers handlers_;
    std::mutex scriptHandlersMutex_;
    ScriptEventHandlers scriptHandlers_;
};

/// A connector: owns the channel and ends its thread when destroyed.
class ScriptConnector : public ConnectorScript
{
public:
    ~ScriptConnector() override;

    /// Ends the connector for good while a call may still be running on it; the polling thread
    /// is joined when the connector is destroyed.
    void close() { channel_->close(); }

    void setLogHandler(const LogHandler &handler) override { channel_->setLogHandler(handler); }
    int connect(const std::string &host, int port) override { return channel_->connect(host, port); }
    bool hasConnected() override { return channel_->hasConnected(); }
    int login(const std::string &, const std::string &) override { return channel_->login(); }
    bool hasLogined() override { return channel_->hasLogined(); }
    int logout() override { return channel_->logout(); }
    int disconnect() override { return channel_->disconnect(); }
    int handleMessage(std::string text) override { return channel_->handleMessage(std::move(text)); }
    int sendFile(const std::string &path) override { return channel_->sendFile(path); }
    int sendString(const std::string &script) override { return channel_->sendString(script); }
    int send(const std::string &name, const ScriptBody &body) override { return channel_->send(name, body); }
    int subscribeVariableUpdate(const VariableUpdateHandler &h) override
    {
        return channel_->subscribeVariableUpdate(h);
    }
    int subscribeScriptError2(const ScriptError2Handler &h) override
    {
        return channel_->subscribeScriptError2(h);
    }
    int subscribeScriptError(const ScriptErrorHandler &h) override
    {
        return channel_->subscribeScriptError(h);
    }
    int setEventHandler(const EventHandler &h) override { return channel_->setEventHandler(h); }

protected:
    /// Starts the polling thread; throws std::system_error when it cannot.
    explicit ScriptConnector(const ScriptTransport &transport);

private:
    std::shared_ptr<ScriptChannel> channel_;
};

} // namespace ovra_sdk
} // namespace kest
