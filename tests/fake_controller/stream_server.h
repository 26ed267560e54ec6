#pragma once

// Building blocks of the fake controller's stream services (JSON-RPC, real-time, script): an I/O
// thread, a listener on loopback TCP or a local socket path, and a connection that can be
// scripted to write in pieces, stall, close or reset.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <asio.hpp>

#include "socket_path.h"

namespace fake {

using StreamSocket = asio::generic::stream_protocol::socket;

/// One io_context run by its own thread; everything of a service happens on that thread.
class IoThread
{
public:
    IoThread();
    ~IoThread();
    IoThread(const IoThread &) = delete;
    IoThread &operator=(const IoThread &) = delete;

    asio::io_context &context() { return io_; }

    /// Runs `fn` on the I/O thread and waits for its result; once the thread has stopped, runs it
    /// on the caller's (nothing else touches the service then).
    template <class Fn>
    auto run(Fn fn) -> decltype(fn())
    {
        if (!thread_.joinable() || std::this_thread::get_id() == thread_.get_id())
            return fn();
        std::packaged_task<decltype(fn())()> task(std::move(fn));
        auto result = task.get_future();
        asio::post(io_, [&task] { task(); });
        return result.get();
    }

    /// Stops the loop and joins the thread (idempotent).
    void stop();

private:
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> guard_;
    std::thread thread_;
};

/// Where a service listens: loopback TCP (port 0: any free port) or a local socket path.
struct ListenAt
{
    std::uint16_t port = 0;
    std::string path; // non-empty: a local stream socket at this path instead of TCP

    static ListenAt tcp(std::uint16_t port = 0) { return {port, {}}; }
    static ListenAt local(std::string path) { return {0, std::move(path)}; }
};

/// What a connection does once more bytes wait to be written to its peer than its limit.
enum class Backlog
{
    Unlimited,   // queue everything (a test's own scripted writes)
    StopReading, // everything sent is made by producers, each answer only once it fits within the
                 // limit (one longer than the limit is dropped); the peer is not read while an
                 // answer waits to be made
    DropOldest   // drop the oldest writes not started yet (records that a newer one replaces)
};

/// One answer to write: its bytes, and when and in what pieces they go out. Every byte of it
/// waits for the peer from when it is made, its delay included.
struct Outgoing
{
    std::string bytes;
    std::chrono::milliseconds delay{0}; // written this long after it is made; later ones do not wait
    std::size_t piece = 0;              // > 0: written this many bytes at a time,
    std::chrono::milliseconds gap{0};   // with this pause after each of those writes
    /// Written after `bytes`: a text many answers end with (a scenario's result), shared, not
    /// copied into each. It counts as the answer's bytes all the same.
    std::shared_ptr<const std::string> tail{};

    std::size_t size() const { return bytes.size() + (tail ? tail->size() : 0); }
};

/// A connected peer of a service. All methods must be called on the I/O thread.
class Connection : public std::enable_shared_from_this<Connection>
{
public:
    using OnData = std::function<void(const char *, std::size_t)>;
    using OnClosed = std::function<void()>;
    /// Makes the next answer into `answer`; false once there is none. An answer of no bytes
    /// writes nothing.
    using Producer = std::function<bool(Outgoing &answer)>;

    explicit Connection(StreamSocket socket);

    /// Bounds what waits to be written to the peer (`service` names the notices, notice.h): its
    /// bytes, each answer held back or in pieces counted with limits::kAnswerBookkeeping more.
    void limitBacklog(std::size_t bytes, Backlog policy, const char *service);

    /// Starts reading; `onClosed` runs once when the peer closes its side or the link fails. A
    /// peer that only shut its side still gets everything sent so far and what the producers
    /// make; then the connection closes. A peer that is gone (it reset the connection, or closed
    /// a local socket) is noticed at once, read or not: what waits for it is dropped.
    void start(OnData onData, OnClosed onClosed);
    /// Stops reading (the peer's writes pile up in the kernel buffers and then block).
    void pauseReading();
    void resumeReading();

    /// Queues `answer`; writes go out in order, delayed ones once their delay has passed. Under
    /// Backlog::StopReading it goes through sendAsRead, after what earlier producers make.
    void send(Outgoing answer);
    void send(std::string bytes) { send(Outgoing{std::move(bytes)}); }
    /// Queues bytes written `piece` bytes at a time with `gap` between writes.
    void sendInPieces(std::string bytes, std::size_t piece, std::chrono::milliseconds gap)
    {
        send(Outgoing{std::move(bytes), std::chrono::milliseconds(0), piece, gap});
    }
    /// Sends after a delay (later sends are not held back).
    void sendLater(std::string bytes, std::chrono::milliseconds delay)
    {
        send(Outgoing{std::move(bytes), delay});
    }
    /// Sends what `producer` makes, after what earlier producers make, only as fast as the peer
    /// reads: under Backlog::StopReading an answer is made once the one before it is queued, and
    /// queued once what waits stays within the limit with it (an answer longer than the limit is
    /// dropped with a notice), whatever its delay or pieces. Nothing more is read from the peer
    /// until every producer is done, so what one request makes waits without ever exceeding the
    /// limit. Answers are made in turns (limits::kTurnAnswers, kTurnBytes), the other
    /// connections' work going between two turns.
    void sendAsRead(Producer producer);
    /// A producer that makes `answer` once.
    static Producer once(Outgoing answer);

    /// Orderly close (the peer reads end of stream).
    void close();
    /// Abortive close (the peer reads a connection reset).
    void reset();
    bool isOpen() const { return socket_.is_open(); }
    /// Whether every byte sent so far, delayed ones too, has been written: on loopback or a local
    /// socket the peer's receive buffer holds it then, read or not.
    bool written() const
    {
        return writes_.empty() && sending_.empty() && later_.empty() && producers_.empty() && !held_;
    }

private:
    using Clock = std::chrono::steady_clock;
    /// Small answers written at once go out joined, up to this many bytes.
    static constexpr std::size_t kJoined = 64u << 10;
    /// Answers written in one system call at most (two buffers each).
    static constexpr std::size_t kGathered = 16;

    /// An answer queued for writing: how much of it has gone out, and how the rest goes.
    struct Waiting
    {
        std::string bytes;
        std::shared_ptr<const std::string> tail{}; // after `bytes` (Outgoing::tail)
        std::size_t written = 0;
        std::size_t piece = 0;            // > 0: written this many bytes at a time,
        std::chrono::milliseconds gap{0}; // with this pause after each of them

        std::size_t size() const { return bytes.size() + (tail ? tail->size() : 0); }
        /// Its bytes from `from` to `to` as one or two buffers at `out`; returns how many.
        std::size_t buffers(std::size_t from, std::size_t to, asio::const_buffer *out) const;
    };

    void readNext();
    /// Keeps watching for the peer's reset or close while nothing reads (StopReading, a pause).
    void watchPeer();
    bool peerGone();
    void writeNext();
    void wrote(std::error_code error, std::size_t n);
    /// The peer shut its side: what waits for it is still written, then the connection closes.
    void inputEnded();
    void closeOnceWritten();
    /// The link failed or the service closed it: what waits is dropped.
    void closed();
    void tellClosed();
    /// Drops everything that waits to be written or made, timers included; the write in flight
    /// (asio still reads its bytes) goes at its completion.
    void dropWaiting();
    /// Lets go of the service's handlers, and with them what they hold of this connection.
    void releaseHandlers();
    /// Queues `answer` for writing as its delay and pieces say, counting it in the backlog.
    void queue(Outgoing answer);
    /// What a waiting answer costs against the limit.
    static std::size_t costOf(const Waiting &waiting);
    void dropOldest();
    /// Moves the held back answers whose time has come to the writes; waits for the next one.
    void releaseDue();
    void awaitNextDue();
    /// Queues what the producers make while it fits (Producer).
    void pump();
    void tellBackedUp();

    StreamSocket socket_;
    OnData onData_;
    OnClosed onClosed_;
    bool reading_ = false;
    bool readPending_ = false;
    bool paused_ = false;
    bool inputEnded_ = false; // the peer shut its side: the connection closes once all is written
    bool toldClosed_ = false;
    std::size_t backlog_ = 0; // bytes queued, held back ones too, not written yet
    std::size_t cost_ = 0;    // what the queued answers count against the limit
    std::size_t backlogLimit_ = 0;
    Backlog policy_ = Backlog::Unlimited;
    const char *service_ = "";
    bool toldBackedUp_ = false;
    std::size_t dropped_ = 0;
    std::size_t droppedTold_ = 0; // MiB of dropped bytes last told
    std::deque<Waiting> writes_;  // in order, none of them begun
    std::deque<Waiting> sending_; // being written: whole answers together, or one in pieces
    bool writing_ = false;        // a write of sending_ is in flight
    bool pausing_ = false;        // between two pieces of sending_'s answer
    asio::steady_timer gapTimer_;
    std::multimap<Clock::time_point, Waiting> later_; // held back, by when they are due
    asio::steady_timer laterTimer_;
    std::optional<Clock::time_point> laterAwaited_; // when laterTimer_ is set to expire
    std::deque<Producer> producers_;
    std::optional<Outgoing> held_; // made by a producer, waiting for room in the backlog
    bool pumping_ = false;
    bool turnWaits_ = false; // the producers go on in a turn posted behind the other connections'
    char buffer_[4096];
};

/// Accepts connections and hands each to `onAccept` (on the I/O thread). An accept that fails
/// (out of descriptors or memory) never ends it: it tries again every kAcceptRetry, says so once
/// per episode (notice.h, as `service`), and takes the clients that waited once it can.
class Listener
{
public:
    using OnAccept = std::function<void(std::shared_ptr<Connection>)>;

    static constexpr std::chrono::milliseconds kAcceptRetry{100};

    /// Throws std::system_error ("cannot bind port N" or "cannot bind 'PATH'") when it cannot
    /// listen there, and std::runtime_error for a path that holds anything but a stale socket
    /// (socket_path.h).
    Listener(asio::io_context &io, const ListenAt &at, const char *service, OnAccept onAccept);

    std::uint16_t port() const { return port_; }
    const std::string &path() const { return path_; }
    /// Stops accepting (I/O thread).
    void close();

private:
    void acceptNext();
    /// Where it listens, for its notices: "port N" or "'PATH'".
    std::string where() const;

    asio::basic_socket_acceptor<asio::generic::stream_protocol> acceptor_;
    asio::steady_timer retry_;
    const char *service_;
    bool failing_ = false; // an accept failed and none has succeeded since
    OnAccept onAccept_;
    std::uint16_t port_ = 0;
    std::string path_;
    CreatedSocket created_; // the socket file it made at path_, removed at the end
};

/// A frame: "SOF", kind, big-endian length (kind 0: 2 bytes, kind 1: 4 bytes), payload.
std::string frame(const std::string &payload, char kind = 1);
/// The header of a frame whose payload holds `length` bytes.
std::string frameHeader(std::size_t length, char kind = 1);

/// Whether `buffer` starts with the header of a frame whose payload is longer than `limit`.
bool frameTooLong(const std::string &buffer, std::size_t limit);

/// Splits complete frames off the front of `buffer`; skips bytes that cannot start a frame.
/// Returns false when no complete frame is left. Independent of the SDK's own parser.
bool takeFrame(std::string &buffer, std::string &payload, char &kind, std::string *wholeFrame = nullptr);

} // namespace fake
