#pragma once

// The fake controller's real-time data exchange service on loopback TCP, loopback UDP or a local
// socket path: a scripted greeting, every received record decoded and kept (all of them, or the
// latest ones: history.h; announcements among them), keep-alives counted, and records sent on
// demand or as timed streams, joined several to a write, split into pieces, or mixed with garbage.
// Streams can start by themselves when a client announces an output topic, as the controller does:
// such a stream goes to that client only (over UDP, the address that announced it) and ends when
// that client leaves (over UDP, once its address refuses datagrams); announcements the service
// cannot follow are refused (limits.h).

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

using json = nlohmann::json;

/// One record as the service received it.
struct RtdeRecord
{
    std::string frame; // header and payload
    std::string payload;
    char kind = 0;
    json value;       // decoded from CBOR (or JSON text); discarded when neither
    int channel = -1; // element 0 when it is an integer
};

/// A timed stream of records [channel, values...].
struct RtdeStream
{
    int channel = 0;
    double hz = 500.0;
    std::uint64_t count = 0;  // records to send; 0: until stopped
    std::size_t perWrite = 1; // frames joined into one write (UDP: one datagram)
    std::size_t piece = 0;    // stream transports: write each batch this many bytes at a time
    char kind = 0;            // frame kind (0: 2-byte length, 1: 4-byte length)
    /// The values after the channel for record number `seq` (from 0); default: [seq].
    std::function<json(std::uint64_t seq)> values;
};

class RtdeService
{
public:
    enum class Transport
    {
        Tcp,
        Local,
        Udp
    };

    /// Listens on 127.0.0.1:`port` (0: any free port) for Tcp and Udp, at `path` for Local;
    /// throws as Listener does when it cannot ("cannot bind UDP port N" for Udp).
    explicit RtdeService(Transport transport, std::uint16_t port = 0, const std::string &path = {});
    ~RtdeService();
    RtdeService(const RtdeService &) = delete;
    RtdeService &operator=(const RtdeService &) = delete;

    Transport transport() const { return transport_; }
    std::uint16_t port() const { return port_; }
    const std::string &path() const { return path_; }

    /// {"protocol", "version", "input", "output"} with the names the fake knows.
    static json defaultGreeting();
    /// The value a default stream sends for a segment in record `seq`: lists of six numbers for
    /// joint and pose fields, [] for "..._message", texts for modes, else the number seq.
    static json segmentValue(const std::string &name, std::uint64_t seq);

    /// The exact greeting bytes (default: the compact default greeting and "\n\n").
    void setGreeting(std::string bytes);
    /// Greeting behaviour: never send it, write it `piece` bytes at a time, or append `after`
    /// (for example a first record) to the same write.
    void setGreetingSilent(bool silent);
    void setGreetingPieces(std::size_t piece, std::chrono::milliseconds gap = std::chrono::milliseconds(2));
    void setGreetingTrailer(std::string after);
    /// UDP: answer greeting requests and send records from a second socket (another port of the
    /// same host), as a service with separate sockets for requests and data does. Records from
    /// the client still arrive at port().
    void setUdpReplyFromSecondSocket(bool on);

    // What the service received.
    /// What the service keeps of the records (announcements apart) and bytes it receives
    /// (default: everything).
    void keepHistory(History history);
    /// The records kept, oldest first.
    std::vector<RtdeRecord> records() const;
    /// The recipes announced on channel 100 (element 1 of each announcement), in order (the
    /// kept ones).
    std::vector<json> announcements() const;
    /// Records received since the last clearReceived, kept or not.
    std::size_t recordCount() const;
    /// Keep-alives ("__ping__" and a zero byte) received.
    std::size_t pings() const;
    /// Every byte received (the kept ones; UDP: the datagrams one after the other).
    std::string received() const;
    /// The port the UDP client talks from (0 before it asked for the greeting).
    std::uint16_t udpClientPort() const;
    /// Greeting requests received over UDP.
    std::size_t greetingRequests() const;
    void clearReceived();
    /// Waits until `condition` (checked under the service's lock) holds or the time-out passes.
    bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout) const;
    bool waitForRecords(std::size_t count, std::chrono::milliseconds timeout) const;
    bool waitForPings(std::size_t count, std::chrono::milliseconds timeout) const;
    bool waitForConnections(std::size_t count, std::chrono::milliseconds timeout) const;
    /// Called (on the service's thread) for every record received.
    void onRecord(std::function<void(const RtdeRecord &)> observer);

    // Sending, and the streams a test starts (stream transports: to every connection; UDP: to the
    // last client that asked for the greeting or sent a record).
    void sendRecord(const json &record, char kind = 0);
    void sendRaw(std::string bytes);
    void sendRawInPieces(std::string bytes, std::size_t piece, std::chrono::milliseconds gap);
    /// Starts (or replaces) the stream of `stream.channel`.
    void startStream(RtdeStream stream);
    void stopStream(int channel);
    void stopStreams();
    /// Records sent by the stream of `channel` so far.
    std::uint64_t streamed(int channel) const;
    /// When on, an announced output topic (frequency above 0) starts a stream of its segments'
    /// values at its frequency to the client that announced it, and its removal, or its client
    /// leaving, stops it. Over UDP the client is the address that sent the announcement: another
    /// address's datagrams do not redirect the stream, silence does not end it, and its end is
    /// the system refusing datagrams sent there (port unreachable), which an empty datagram asks
    /// about once the client has been sent nothing for a second. An announcement out of limits.h's
    /// bounds, of an output or an input topic, is answered with [100, {"chanel", "error"}] instead.
    void setAutoStream(bool on);
    /// Where auto-started streams take each segment's value from; a null answer (or no source)
    /// falls back to `segmentValue`. Called on the service's thread.
    void setFieldSource(std::function<json(const std::string &name)> source);

    // Links.
    std::size_t connections() const;
    /// Whether everything sent so far has been written on the open connections
    /// (Connection::written); over UDP every datagram is sent as it is made.
    bool written() const;
    void closeConnections();
    void resetConnections();
    /// Stops (or resumes) reading from every connection, so that the client's writes back up.
    void pauseReading(bool paused);
    /// Stops listening, streaming and every connection.
    void stop();

    /// One encoded record: CBOR of `record` in a frame of `kind`.
    static std::string encode(const json &record, char kind = 0);

private:
    struct Peer;
    struct StreamState;

    void accept(std::shared_ptr<Connection> connection);
    void left(const std::shared_ptr<Peer> &peer);
    void onStreamBytes(const std::shared_ptr<Peer> &peer, const char *data, std::size_t length);
    void receiveDatagram();
    /// Whether `peer` owns a stream.
    bool hasStreams(const Peer *peer) const;
    /// Keeps a UDP client that owns streams (and asks about it while it does), forgets one that
    /// owns none.
    void keepUdpPeer(const std::shared_ptr<Peer> &peer);
    void scheduleProbe();
    /// Ends the topics of UDP clients whose ports refuse what `socket` sent them.
    void watchRefusals(asio::ip::udp::socket &socket);
    void udpClientGone(const asio::ip::udp::endpoint &address);
    void sendDatagrams(const std::string &bytes, std::size_t piece, const asio::ip::udp::endpoint &to);
    /// `from`: the client the record came from (over UDP its address, kept once it owns a topic).
    void takeRecord(const std::string &frame, const std::string &payload, char kind,
                    const std::shared_ptr<Peer> &from);
    /// takeRecord, and a record whose handling fails is dropped with a notice.
    void takeGuarded(const std::string &frame, const std::string &payload, char kind,
                     const std::shared_ptr<Peer> &from);
    void writeToPeers(const std::string &bytes, std::size_t piece, std::chrono::milliseconds gap);
    /// A stream goes to the client that announced it (its owner: a connection, or a UDP address),
    /// or, started by a test, to every client.
    using StreamKey = std::pair<Peer *, int>; // owner (or none), channel
    using Streams = std::map<StreamKey, std::shared_ptr<StreamState>>;
    /// Starts (or replaces) the stream of its channel for `owner`.
    void begin(RtdeStream stream, Peer *owner);
    Streams::iterator end(Streams::iterator stream);
    void scheduleStream(const std::shared_ptr<StreamState> &state);
    void announce(const json &recipe, const std::shared_ptr<Peer> &from);
    void refuse(const json &recipe, const std::string &why, const std::shared_ptr<Peer> &from);
    asio::ip::udp::socket &udpReplySocket();

    const Transport transport_;
    mutable IoThread io_;
    std::unique_ptr<Listener> listener_;
    std::unique_ptr<asio::ip::udp::socket> udp_;
    std::unique_ptr<asio::ip::udp::socket> udpSecond_;
    asio::ip::udp::endpoint udpClient_;
    bool hasUdpClient_ = false;
    char datagram_[65536];
    asio::ip::udp::endpoint datagramFrom_;
    std::uint16_t port_ = 0;
    std::string path_;

    // I/O thread only.
    std::vector<std::shared_ptr<Peer>> peers_;
    std::map<asio::ip::udp::endpoint, std::shared_ptr<Peer>> udpPeers_; // those that own topics
    std::unique_ptr<asio::steady_timer> probe_;
    bool probing_ = false;
    Streams streams_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::string greeting_;
    bool greetingSilent_ = false;
    std::size_t greetingPiece_ = 0;
    std::chrono::milliseconds greetingGap_{2};
    std::string greetingTrailer_;
    bool udpReplyFromSecond_ = false;
    bool autoStream_ = false;
    std::function<json(const std::string &)> fieldSource_;
    Window<RtdeRecord> records_;
    Window<json> announcements_; // apart: streams and tests look them up long after
    ByteWindow received_;
    std::size_t pings_ = 0;
    std::size_t greetingRequests_ = 0;
    std::size_t connections_ = 0;
    std::map<int, std::uint64_t> streamed_;
    std::function<void(const RtdeRecord &)> observer_;
};

} // namespace fake
