#pragma once

// The fake controller's script service: scripts arrive on loopback TCP or a local socket, each
// ended by CR LF CR LF; every byte is recorded (all of them, or the latest ones: history.h); events
// go back as scripted, whole, joined or in pieces, and connections can be closed, reset or left
// unread. A script longer than limits.h allows is answered with an "error" event and skipped. The
// answer to a script is made as the client reads it: at most limits.h's backlog waits for a client.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "history.h"
#include "stream_server.h"

namespace fake {

/// CR LF CR LF, the end of every script and every event.
constexpr const char *kScriptEnd = "\r\n\r\n";

/// The bytes of one event: the compact JSON text and the terminator.
std::string scriptEvent(const nlohmann::json &event);

/// The events a demonstration controller answers `script` with, in order: for each line
/// "name = value" (or "local name = value") an "updateVariable" event whose "type" and "value"
/// follow the value's form (a number, a quoted text, true or false, nil, or a table {a, b, ...});
/// for each line "error(text)" an "error" event with the text as "data" and a "traceback".
/// Lines of other forms answer nothing.
std::vector<nlohmann::json> assignmentEvents(const std::string &script);
/// The same events, handed to `take` one at a time.
void eachAssignmentEvent(const std::string &script, const std::function<void(nlohmann::json)> &take);
/// The next of those events from byte `at` of `script` on, which it moves past; false when none is
/// left.
bool nextAssignmentEvent(const std::string &script, std::size_t &at, nlohmann::json &event);

class ScriptService
{
public:
    /// The texts of a script's events, one a call (each is sent followed by the terminator); false
    /// once none is left. Asked for the next only once the one before is queued (Connection::sendAsRead).
    using Events = std::function<bool(std::string &text)>;
    /// Answers each script received with its events. Runs on the service's thread.
    using Responder = std::function<Events(std::shared_ptr<const std::string> script)>;

    explicit ScriptService(const ListenAt &at = ListenAt::tcp());
    ~ScriptService();
    ScriptService(const ScriptService &) = delete;
    ScriptService &operator=(const ScriptService &) = delete;

    std::uint16_t port() const { return port_; }
    const std::string &path() const { return path_; }

    /// What the service keeps of the scripts and bytes it receives (default: everything).
    void keepHistory(History history);
    /// Every byte received (the kept ones), on all connections, in order.
    std::string received() const;
    /// The scripts kept: the bytes before each terminator, per connection, in order.
    std::vector<std::string> scripts() const;
    /// Wait until this many bytes or scripts were received since the last clear, kept or not.
    bool waitForBytes(std::size_t count, std::chrono::milliseconds timeout) const;
    bool waitForScripts(std::size_t count, std::chrono::milliseconds timeout) const;
    /// Forgets what was received.
    void clear();

    void onScript(Responder responder);
    /// Answers every script with its `assignmentEvents` (an event whose text would not be UTF-8 is
    /// dropped).
    void answerAssignments();
    /// Called with every script received (the executable logs through it). Service thread.
    void onReceive(std::function<void(const std::string &script)> observer);

    /// Connections accepted so far, and those still open.
    std::size_t accepted() const;
    std::size_t connections() const;
    bool waitForAccepted(std::size_t count, std::chrono::milliseconds timeout) const;

    /// Writes `bytes` unchanged to every open connection, after the answers being made for it and
    /// like them within the queue bound; with `piece` > 0 that many bytes at a time with `gap`
    /// between the writes.
    void sendRaw(const std::string &bytes, std::size_t piece = 0,
                 std::chrono::milliseconds gap = std::chrono::milliseconds(2));
    /// Writes the events, each followed by the terminator, in one write.
    void sendEvents(const std::vector<nlohmann::json> &events);
    /// Whether everything sent on the open connections has been written (Connection::written).
    bool written() const;
    /// Closes (or resets) every open connection.
    void dropConnections(bool reset = false);
    /// Stops reading (new connections too), so that a client's writes pile up and then stall.
    void pauseReading();
    void resumeReading();
    /// Stops accepting and closes every connection.
    void stop();

private:
    /// A connection's bytes after its last complete script.
    struct Pending
    {
        std::string text;
        bool skipping = false; // in a script refused as too long, until its terminator
    };
    /// A script taken from what a connection sent, or its refusal (too long): null.
    using Taken = std::shared_ptr<const std::string>;

    void accept(std::shared_ptr<Connection> connection);
    void received(const std::shared_ptr<Connection> &connection, Pending &pending, const char *data,
                  std::size_t length);
    std::vector<std::shared_ptr<Connection>> open() const;

    mutable IoThread io_;
    std::unique_ptr<Listener> listener_;
    std::uint16_t port_ = 0;
    std::string path_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    ByteWindow received_;
    Window<std::string> scripts_;
    Responder responder_;
    std::function<void(const std::string &)> observer_;
    bool paused_ = false;
    std::size_t accepted_ = 0;
    std::vector<std::shared_ptr<Connection>>
        connections_; // held: a connection not reading has no other owner
};

} // namespace fake
