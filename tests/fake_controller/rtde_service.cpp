/*
 * Runs a fake RTDE endpoint for tests over TCP, a local socket or UDP. It greets clients with a
 * name-to-index map and parses their bytes into pings and framed records, each record decoded as
 * CBOR or JSON. A channel-100 announcement of an output topic starts a timer-driven stream of
 * generated records back to that client. For UDP, stream clients are probed with empty datagrams,
 * and ICMP refusals read from the socket error queue end their topics. Test-facing setters and
 * getters share state with the handlers under mutex_ and wake waiters through changed_, while
 * streams, peers and UDP peers change only from io_.run work or from socket and timer callbacks.
 */
#include "rtde_service.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include <linux/errqueue.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "bounded_json.h"
#include "limits.h"
#include "notice.h"

namespace fake {

namespace {

// Built with an explicit length so the trailing NUL is part of the 9-byte token; a plain literal
// would stop before it.
const std::string kPing("__ping__\0", 9);
const std::string kFrameMark = "SOF";
// A UDP datagram is a greeting request only when it equals this text exactly.
const std::string kGreetingRequest = "__getInputOutputMap";

// Whether a frame or a ping begins at `at` in `buffer`, or may begin there once more bytes come.
bool mayStartAt(const std::string &buffer, std::size_t at)
{
    const auto beginsAt = [&](const std::string &token) {
        // Only as many bytes as remain after `at` are compared, so a partial token at the tail
        // counts as a possible start: a buffer ending in "SO" still matches the frame mark.
        const std::size_t n = std::min(token.size(), buffer.size() - at);
        return buffer.compare(at, n, token, 0, n) == 0;
    };
    return beginsAt(kFrameMark) || beginsAt(kPing);
}

// Where, from `from` on, the next frame or ping may begin (the end of `buffer` when nowhere).
std::size_t nextStart(const std::string &buffer, std::size_t from)
{
    // The first characters of both tokens; find_first_of jumps to a candidate, and mayStartAt then
    // checks the rest of the token.
    static const std::string firsts = {kFrameMark.front(), kPing.front()};
    std::size_t at = from;
    while ((at = buffer.find_first_of(firsts, at)) != std::string::npos && !mayStartAt(buffer, at))
        ++at;
    // Turns npos into buffer.size(), so callers can treat the result as an erase length.
    return std::min(at, buffer.size());
}

// CBOR, or else JSON text; discarded when neither, or when nested deeper than the service takes.
json decodeRecord(const std::string &payload, bool &tooDeep)
{
    json value = decodeCbor(payload, tooDeep);
    // JSON is tried only when CBOR failed for a reason other than depth, so a too-deep CBOR value
    // is never reread as text.
    if (value.is_discarded() && !tooDeep) {
        value = parseJsonText(payload, tooDeep);
        // A JSON value that is too deep is dropped whole rather than kept in part.
        if (tooDeep)
            value = json(json::value_t::discarded);
    }
    return value;
}

// Default stream formatting, so 0.5 gives "0.5" and 1000 gives "1000"; used only in refusal
// messages.
std::string hertz(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

using Clock = std::chrono::steady_clock;

// The longest period is far inside the clock, from any time it shows while the program runs.
static_assert(1e9 / limits::kLowestStreamHz * Clock::period::num / Clock::period::den <
                  static_cast<double>(std::numeric_limits<Clock::rep>::max()) / 8,
              "the longest stream period must fit the clock");

// The period of `hz` in the clock's ticks, rounded up so that a stream never runs ahead of its
// frequency; test streams and the scenario's slower than the lowest take its period.
Clock::duration periodOf(double hz)
{
    // NaN, infinities, zero and negative rates fall back to 1 Hz before the lower bound is
    // applied.
    if (!(std::isfinite(hz) && hz > 0.0))
        hz = 1.0;
    hz = std::max(hz, limits::kLowestStreamHz);
    // For a nanosecond clock (num 1, den 1e9), 3 Hz gives 1e9 / 3 = 333333333.3, which ceil makes
    // 333333334 ticks.
    const double ticks = std::ceil(static_cast<double>(Clock::period::den) / (hz * Clock::period::num));
    return Clock::duration(static_cast<Clock::rep>(ticks));
}

// How long a UDP client with topics may have been sent nothing before it is sent an empty datagram:
// a socket it has closed refuses that, and its topics end however slow they are.
constexpr std::chrono::seconds kUdpProbe{1};

// Sends one datagram. With IP_RECVERR a socket reports a refusal of an earlier datagram, to any
// address, on its next call: this one then goes again.
void sendDatagram(asio::ip::udp::socket &socket, const char *bytes, std::size_t size,
                  const asio::ip::udp::endpoint &to)
{
    std::error_code error;
    socket.send_to(asio::buffer(bytes, size), to, 0, error);
    // A refusal here belongs to an earlier datagram, so one resend is made; a second error is
    // ignored, as are all others.
    if (error == asio::error::connection_refused)
        socket.send_to(asio::buffer(bytes, size), to, 0, error);
}

// The addresses whose ports refused datagrams of `socket` (ICMP port unreachable), from its error
// queue, which this empties.
std::vector<asio::ip::udp::endpoint> refusingAddresses(int socket)
{
    std::vector<asio::ip::udp::endpoint> refusing;
    for (;;) {
        // The queued datagram's destination comes back through msg_name; only IPv4 addresses are
        // accepted below.
        sockaddr_in offender{};
        // One byte is enough because only the control data is read; the returned payload is
        // truncated.
        char data[1];
        iovec part{data, sizeof data};
        // Aligned for cmsghdr so that CMSG_FIRSTHDR and CMSG_NXTHDR walk a properly aligned
        // buffer.
        alignas(cmsghdr) char control[512];
        msghdr message{};
        message.msg_name = &offender;
        message.msg_namelen = sizeof offender;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        // MSG_DONTWAIT makes an empty queue end the loop instead of blocking; any other failure
        // also ends it.
        if (::recvmsg(socket, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
            return refusing; // EAGAIN: all read
        for (cmsghdr *c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != SOL_IP || c->cmsg_type != IP_RECVERR)
                continue;
            sock_extended_err error;
            // Copied out, not cast, so the extended error is read without relying on the alignment
            // of the control data.
            std::memcpy(&error, CMSG_DATA(c), sizeof error);
            // Only ICMP port-unreachable refusals with an IPv4 sender are reported; other queued
            // errors are read and dropped.
            if (error.ee_origin == SO_EE_ORIGIN_ICMP && error.ee_errno == ECONNREFUSED &&
                message.msg_namelen >= sizeof offender && offender.sin_family == AF_INET)
                refusing.emplace_back(asio::ip::address_v4(ntohl(offender.sin_addr.s_addr)),
                                      ntohs(offender.sin_port));
        }
    }
}

} // namespace

// One client. Stream peers have a connection; UDP peers have none and are known by address.
struct RtdeService::Peer
{
    std::shared_ptr<Connection> connection; // stream transports
    asio::ip::udp::endpoint address;        // UDP: where its topics stream
    Clock::time_point lastSent;             // UDP: when it was last sent a datagram
    // Stream bytes not yet consumed as pings or frames; UDP datagrams are parsed alone and never
    // use it.
    std::string buffer;
};

// One running topic, held both by streams_ and by its pending timer handler, so the handler still
// has it after end() erases it.
struct RtdeService::StreamState
{
    RtdeStream config;
    asio::steady_timer timer;
    // Due times are start + period × (batches × perWrite), so lateness does not accumulate.
    Clock::time_point start;
    Clock::duration period;
    // Records sent so far, which is also the sequence number of the next record.
    std::uint64_t seq = 0;
    // Timer firings completed so far.
    std::uint64_t batches = 0;
    // Set by end(), so a handler that is already queued without an error sends nothing.
    bool stopped = false;
    Peer *owner = nullptr; // the client it goes to, which ends it by leaving

    StreamState(RtdeStream stream, asio::io_context &io) : config(std::move(stream)), timer(io) {}
};

// Output names map to 0..14 in list order ("R1_actual_q" 0, "timestamp" 14) and inputs to 0..4;
// the constructor appends "\n\n" before sending.
json RtdeService::defaultGreeting()
{
    json output = json::object();
    const char *outputs[] = {"R1_actual_q",      "R1_actual_current",       "R1_target_q",
                             "R1_target_qd",     "R1_joint_temperatures",   "R1_actual_TCP_pose",
                             "R1_actual_qd",     "R1_actual_joint_voltage", "R1_target_current",
                             "R1_message",       "R1_robot_mode",           "R1_safety_mode",
                             "R1_runtime_state", "R1_speed_fraction",       "timestamp"};
    int number = 0;
    for (const char *name : outputs)
        output[name] = number++;
    json input = json::object();
    const char *inputs[] = {"input_bit_registers0_to_31", "input_int_registers_0", "input_double_registers_0",
                            "R1_speed_slider_fraction", "R1_standard_digital_output"};
    number = 0;
    for (const char *name : inputs)
        input[name] = number++;
    return {{"protocol", "RTDE"}, {"version", 2}, {"input", input}, {"output", output}};
}

// Chooses a placeholder by the name's suffix. For seq 2, "R1_actual_q" gives [2, 2.125, 2.25,
// 2.375, 2.5, 2.625], while names like "timestamp" or "R1_speed_fraction" give 2.0.
json RtdeService::segmentValue(const std::string &name, std::uint64_t seq)
{
    const double base = static_cast<double>(seq);
    const auto ends = [&name](const std::string &suffix) {
        return name.size() >= suffix.size() &&
               name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    if (ends("_message"))
        return json::array();
    // "R1_safety_mode" gives "Normal"; any other "_mode" name, such as "R1_robot_mode", gives
    // "Running".
    if (ends("_mode"))
        return ends("safety_mode") ? "Normal" : "Running";
    if (ends("runtime_state"))
        return "Running";
    if (ends("_q") || ends("_qd") || ends("_current") || ends("_temperatures") || ends("_pose") ||
        ends("_voltage")) {
        json values = json::array();
        for (int joint = 0; joint < 6; ++joint)
            values.push_back(base + joint * 0.125);
        return values;
    }
    return base;
}

// The record becomes a CBOR payload, which frame() wraps with the given kind.
std::string RtdeService::encode(const json &record, char kind)
{
    const auto cbor = json::to_cbor(record);
    return frame(std::string(cbor.begin(), cbor.end()), kind);
}

RtdeService::RtdeService(Transport transport, std::uint16_t port, const std::string &path)
    : transport_(transport), greeting_(defaultGreeting().dump() + "\n\n")
{
    // Sockets and listener are created inside io_.run on the service's io context.
    io_.run([&] {
        if (transport_ == Transport::Udp) {
            udp_ = std::make_unique<asio::ip::udp::socket>(io_.context(), asio::ip::udp::v4());
            std::error_code error;
            // The port is read back below, so a requested port of 0 reports the one the system
            // chose.
            udp_->bind(asio::ip::udp::endpoint(asio::ip::address_v4::loopback(), port), error);
            if (error)
                throw std::system_error(error, "cannot bind UDP port " + std::to_string(port));
            port_ = udp_->local_endpoint().port();
            // An alternate reply source on any free loopback port, used when
            // setUdpReplyFromSecondSocket is on.
            udpSecond_ = std::make_unique<asio::ip::udp::socket>(
                io_.context(), asio::ip::udp::endpoint(asio::ip::address_v4::loopback(), 0));
            probe_ = std::make_unique<asio::steady_timer>(io_.context());
            receiveDatagram();
            // Refusals are watched on both sockets, since greetings, probes and stream datagrams
            // may leave from either.
            watchRefusals(*udp_);
            watchRefusals(*udpSecond_);
            return;
        }
        const ListenAt at = transport_ == Transport::Local ? ListenAt::local(path) : ListenAt::tcp(port);
        listener_ = std::make_unique<Listener>(
            io_.context(), at, "rtde", [this](std::shared_ptr<Connection> c) { accept(std::move(c)); });
        port_ = listener_->port();
        path_ = listener_->path();
    });
}

RtdeService::~RtdeService()
{
    // Topics and sockets are ended through io_.run first, which needs io_ still running, and only
    // then is io_ stopped.
    stop();
    io_.stop();
    listener_.reset();
}

void RtdeService::stop()
{
    // Ending streams first sets stopped and cancels their timers before the peers they write to
    // are dropped.
    io_.run([this] {
        while (!streams_.empty())
            end(streams_.begin());
        if (listener_)
            listener_->close();
        for (auto &peer : peers_)
            peer->connection->close();
        // Callbacks that come later from the closed connections find no Peer; left() then only
        // lowers the connection count.
        peers_.clear();
        udpPeers_.clear();
        if (udp_) {
            std::error_code ignored;
            udp_->close(ignored);
            udpSecond_->close(ignored);
            probe_->cancel();
        }
    });
}

// Read when a connection is accepted or a greeting request arrives, so a change applies to later
// greetings only.
void RtdeService::setGreeting(std::string bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    greeting_ = std::move(bytes);
}

void RtdeService::setGreetingSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(mutex_);
    greetingSilent_ = silent;
}

// Passed to sendInPieces for stream clients; a UDP greeting always goes as one datagram.
void RtdeService::setGreetingPieces(std::size_t piece, std::chrono::milliseconds gap)
{
    std::lock_guard<std::mutex> lock(mutex_);
    greetingPiece_ = piece;
    greetingGap_ = gap;
}

void RtdeService::setGreetingTrailer(std::string after)
{
    std::lock_guard<std::mutex> lock(mutex_);
    greetingTrailer_ = std::move(after);
}

void RtdeService::setUdpReplyFromSecondSocket(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    udpReplyFromSecond_ = on;
}

// Returns a reference to whichever socket the flag names; it must not be called before the UDP
// sockets exist.
asio::ip::udp::socket &RtdeService::udpReplySocket()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return udpReplyFromSecond_ ? *udpSecond_ : *udp_;
}

void RtdeService::accept(std::shared_ptr<Connection> connection)
{
    auto peer = std::make_shared<Peer>();
    peer->connection = connection;
    // Once queued output exceeds the limit, the oldest queued bytes are dropped.
    connection->limitBacklog(limits::kQueuedBytes, Backlog::DropOldest, "rtde");
    peers_.push_back(peer);
    std::string greeting;
    std::size_t piece;
    std::chrono::milliseconds gap;
    bool silent;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++connections_;
        greeting = greeting_ + greetingTrailer_;
        piece = greetingPiece_;
        gap = greetingGap_;
        silent = greetingSilent_;
    }
    changed_.notify_all();
    connection->start(
        [this, weak = std::weak_ptr<Peer>(peer)](const char *data, std::size_t n) {
            if (auto p = weak.lock())
                onStreamBytes(p, data, n);
        },
        [this, weak = std::weak_ptr<Peer>(peer)] { left(weak.lock()); });
    if (!silent)
        connection->sendInPieces(std::move(greeting), piece, gap);
}

void RtdeService::left(const std::shared_ptr<Peer> &peer)
{
    peers_.erase(std::remove(peers_.begin(), peers_.end(), peer), peers_.end());
    std::size_t ended = 0;
    // `peer` is null when the Peer was already dropped, as after stop(); then no topics are
    // searched, but the count below still falls.
    for (auto it = streams_.begin(); peer && it != streams_.end();) {
        if (it->first.first == peer.get()) {
            it = end(it);
            ++ended;
        } else {
            ++it;
        }
    }
    if (ended > 0)
        notice("rtde", "a client left: its " + std::to_string(ended) + " topics ended");
    {
        std::lock_guard<std::mutex> lock(mutex_);
        --connections_;
    }
    changed_.notify_all();
}

void RtdeService::onStreamBytes(const std::shared_ptr<Peer> &peer, const char *data, std::size_t length)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Every raw byte is logged, including pings and garbage, before parsing.
        received_.add(data, length);
    }
    auto &buffer = peer->buffer;
    buffer.append(data, length);
    // Pings and bytes that cannot start a frame are passed over by moving `at`, and erased in one
    // step: a backlog of garbage costs its length, not its length squared.
    std::size_t at = 0;
    while (at < buffer.size()) {
        if (buffer.compare(at, kPing.size(), kPing) == 0) {
            at += kPing.size();
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++pings_;
            }
            changed_.notify_all();
            continue;
        }
        if (!mayStartAt(buffer, at)) {
            // For "xxSOF", `at` moves from 0 straight to 2, where the frame mark begins.
            at = nextStart(buffer, at + 1);
            continue;
        }
        if (buffer[at] != kFrameMark.front())
            break; // the start of a ping
        // takeFrame is given the buffer with the frame mark at its front; skipped bytes are
        // dropped here in one step.
        buffer.erase(0, at);
        at = 0;
        std::string payload, whole;
        char kind = 0;
        // Failing means the frame is not complete yet, unless it has already outgrown the record
        // limit, in which case the client is cut off.
        if (!takeFrame(buffer, payload, kind, &whole)) {
            if (frameTooLong(buffer, limits::kRecordBytes)) {
                notice("rtde", "a frame longer than " + std::to_string(limits::kRecordBytes) +
                                   " bytes: connection closed");
                buffer.clear();
                peer->connection->close();
            }
            break;
        }
        // The loop goes on from the front of what takeFrame leaves in buffer.
        takeGuarded(whole, payload, kind, peer);
    }
    buffer.erase(0, at);
}

void RtdeService::receiveDatagram()
{
    udp_->async_receive_from(
        asio::buffer(datagram_), datagramFrom_, [this](std::error_code error, std::size_t n) {
            // Abort or a closed socket ends the receive loop; any other error still rearms at the
            // end.
            if (error == asio::error::operation_aborted || !udp_->is_open())
                return;
            if (!error) {
                const std::string bytes(datagram_, n);
                std::string greeting;
                bool answer = false;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    received_.add(bytes.data(), bytes.size());
                    // The last sender of any datagram becomes the client that writeToPeers and
                    // udpClientPort use.
                    udpClient_ = datagramFrom_;
                    hasUdpClient_ = true;
                    if (bytes == kGreetingRequest) {
                        ++greetingRequests_;
                        answer = !greetingSilent_;
                        greeting = greeting_ + greetingTrailer_;
                    }
                }
                changed_.notify_all();
                // A greeting request gets nothing when silent, and is never parsed as frames.
                if (answer) {
                    sendDatagram(udpReplySocket(), greeting.data(), greeting.size(), datagramFrom_);
                } else if (bytes != kGreetingRequest) {
                    // The topics a datagram announces belong to its address, and stream there only.
                    const auto known = udpPeers_.find(datagramFrom_);
                    std::shared_ptr<Peer> peer;
                    if (known != udpPeers_.end()) {
                        peer = known->second;
                    } else {
                        // A new peer is not stored yet; keepUdpPeer stores it only if its frames
                        // started a topic.
                        peer = std::make_shared<Peer>();
                        peer->address = datagramFrom_;
                        peer->lastSent = Clock::now();
                    }
                    // Each datagram is parsed on its own, so an incomplete frame at its end is
                    // lost, and pings are not counted over UDP.
                    std::string buffer = bytes, payload, whole;
                    char kind = 0;
                    while (takeFrame(buffer, payload, kind, &whole))
                        takeGuarded(whole, payload, kind, peer);
                    keepUdpPeer(peer);
                }
            }
            receiveDatagram();
        });
}

bool RtdeService::hasStreams(const Peer *peer) const
{
    // Keys sort by peer and then channel, so INT_MIN finds the peer's first topic if it has any;
    // const_cast only matches the key type.
    const auto first = streams_.lower_bound({const_cast<Peer *>(peer), std::numeric_limits<int>::min()});
    return first != streams_.end() && first->first.first == peer;
}

void RtdeService::keepUdpPeer(const std::shared_ptr<Peer> &peer)
{
    // A UDP peer is remembered only while it owns topics; a removal that ends its last topic
    // forgets it.
    if (!hasStreams(peer.get())) {
        udpPeers_.erase(peer->address);
        return;
    }
    udpPeers_[peer->address] = peer;
    // probing_ keeps a single probe chain running, however many peers are added.
    if (!probing_) {
        probing_ = true;
        scheduleProbe();
    }
}

void RtdeService::scheduleProbe()
{
    probe_->expires_after(kUdpProbe);
    probe_->async_wait([this](std::error_code error) {
        // The chain ends on cancel or once no peers remain; clearing probing_ lets the next
        // keepUdpPeer start it again.
        if (error || udpPeers_.empty()) {
            probing_ = false;
            return;
        }
        const auto now = Clock::now();
        for (auto &entry : udpPeers_) {
            Peer &peer = *entry.second;
            // A peer sent stream data within the last second is skipped, so a topic at 1 Hz or
            // more is never probed; its own datagrams draw any refusal.
            if (now - peer.lastSent < kUdpProbe)
                continue;
            // An empty datagram whose refusal, if any, arrives through the error queue watched by
            // watchRefusals.
            sendDatagram(udpReplySocket(), "", 0, peer.address);
            peer.lastSent = now;
        }
        scheduleProbe();
    });
}

void RtdeService::watchRefusals(asio::ip::udp::socket &socket)
{
    const int on = 1;
    ::setsockopt(socket.native_handle(), SOL_IP, IP_RECVERR, &on, sizeof on);
    // wait_error completes when the error queue has entries; after draining it, the watch is armed
    // again.
    socket.async_wait(asio::socket_base::wait_error, [this, &socket](std::error_code error) {
        if (error == asio::error::operation_aborted || !socket.is_open())
            return;
        for (const auto &address : refusingAddresses(socket.native_handle()))
            udpClientGone(address);
        watchRefusals(socket);
    });
}

void RtdeService::udpClientGone(const asio::ip::udp::endpoint &address)
{
    const auto found = udpPeers_.find(address);
    // Refusals from addresses without topics, such as a client that only asked for the greeting,
    // are ignored.
    if (found == udpPeers_.end())
        return;
    const std::shared_ptr<Peer> peer = found->second;
    udpPeers_.erase(found);
    std::size_t ended = 0;
    for (auto it = streams_.begin(); it != streams_.end();) {
        if (it->first.first == peer.get()) {
            it = end(it);
            ++ended;
        } else {
            ++it;
        }
    }
    std::ostringstream where;
    where << address;
    notice("rtde", "a UDP client left (" + where.str() + " refuses datagrams): its " + std::to_string(ended) +
                       " topics ended");
}

void RtdeService::takeRecord(const std::string &whole, const std::string &payload, char kind,
                             const std::shared_ptr<Peer> &from)
{
    RtdeRecord record;
    record.frame = whole;
    record.payload = payload;
    record.kind = kind;
    bool tooDeep = false;
    record.value = decodeRecord(payload, tooDeep);
    if (tooDeep)
        notice("rtde", "dropped a record nested deeper than " + std::to_string(limits::kNesting) + " levels");
    // The channel is the first array element when it is an integer; otherwise record.channel keeps
    // its default.
    if (record.value.is_array() && !record.value.empty() && record.value[0].is_number_integer())
        record.channel = record.value[0].get<int>();
    const bool announcement = record.channel == 100 && record.value.size() > 1;
    std::function<void(const RtdeRecord &)> observer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The footprint counts frame, payload and decoded value toward the byte limit set by
        // keepHistory.
        records_.add(record, whole.size() + payload.size() + footprint(record.value));
        if (announcement)
            announcements_.add(record.value[1], footprint(record.value[1]));
        // The observer is copied under the lock and called outside it, so it may call this
        // service's getters without deadlocking on the non-recursive mutex.
        observer = observer_;
    }
    changed_.notify_all();
    if (observer)
        observer(record);
    if (announcement && record.value[1].is_object())
        announce(record.value[1], from);
}

void RtdeService::takeGuarded(const std::string &whole, const std::string &payload, char kind,
                              const std::shared_ptr<Peer> &from)
{
    // Any exception from decoding, the observer or announce drops only this record, so the receive
    // loop goes on.
    try {
        takeRecord(whole, payload, kind, from);
    } catch (const std::exception &e) {
        notice("rtde", std::string("dropped a record: ") + e.what());
    }
}

void RtdeService::refuse(const json &recipe, const std::string &why, const std::shared_ptr<Peer> &from)
{
    notice("rtde", "refused a topic: " + why);
    // The refusal echoes the recipe's "chanel" when it is an integer and comes back as [100,
    // {"error": why, "chanel": n}].
    json answer = {{"error", why}};
    const auto chanel = recipe.find("chanel");
    if (chanel != recipe.end() && chanel->is_number_integer())
        answer["chanel"] = *chanel;
    const std::string bytes = encode(json::array({100, answer}));
    if (from && from->connection) {
        from->connection->send(bytes);
        return;
    }
    if (from) {
        sendDatagram(udpReplySocket(), bytes.data(), bytes.size(), from->address);
        // Counts as traffic, so the probe waits another second for this peer.
        from->lastSent = Clock::now();
    }
}

void RtdeService::announce(const json &recipe, const std::shared_ptr<Peer> &from)
{
    std::function<json(const std::string &)> source;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // With auto-streaming off, announcements are only logged and start or end nothing.
        if (!autoStream_)
            return;
        // The field source is captured now, so setFieldSource affects only topics announced
        // afterwards.
        source = fieldSource_;
    }
    const auto toServer = recipe.find("to_server");
    if (toServer != recipe.end() && !toServer->is_boolean())
        return refuse(recipe, "to_server is not a boolean", from);
    if (toServer == recipe.end())
        return; // a topic of neither direction: nothing follows it
    const auto chanel = recipe.find("chanel");
    if (chanel == recipe.end() || !chanel->is_number_integer() || chanel->get<std::int64_t>() < 0 ||
        chanel->get<std::int64_t>() >= limits::kChannels)
        return refuse(recipe, "chanel is not an integer from 0 to " + std::to_string(limits::kChannels - 1),
                      from);
    const auto names = recipe.find("segments");
    const bool tooMany = names != recipe.end() && names->is_array() && names->size() > limits::kTopicSegments;
    const std::string tooManyWhy = "more than " + std::to_string(limits::kTopicSegments) + " segments";
    // Input topics are checked only for their segment count; nothing is streamed for them.
    if (toServer->get<bool>()) {
        if (tooMany)
            return refuse(recipe, tooManyWhy, from);
        return; // an input topic: its records come from the client (the robot model takes them)
    }
    const int channel = chanel->get<int>();
    const auto frequency = recipe.find("frequency");
    if (frequency != recipe.end() && !frequency->is_number())
        return refuse(recipe, "frequency is not a number", from);
    // A missing frequency counts as 0, which removes this client's topic on that channel if one
    // exists.
    const double hz = frequency == recipe.end() ? 0.0 : frequency->get<double>();
    if (hz == 0.0) {
        const auto found = streams_.find({from.get(), channel});
        if (found != streams_.end())
            end(found); // the topic's removal
        return;
    }
    if (!(std::isfinite(hz) && hz >= limits::kLowestStreamHz && hz <= limits::kStreamHz))
        return refuse(recipe,
                      "frequency is not from " + hertz(limits::kLowestStreamHz) + " to " +
                          hertz(limits::kStreamHz) + " hertz",
                      from);
    std::vector<std::string> segments;
    if (names != recipe.end() && names->is_array()) {
        if (tooMany)
            return refuse(recipe, tooManyWhy, from);
        // Non-string segment names are skipped without refusal.
        for (const auto &segment : *names)
            if (segment.is_string())
                segments.push_back(segment.get<std::string>());
    }
    RtdeStream stream;
    stream.channel = channel;
    stream.hz = hz;
    // For segments ["R1_actual_q", "timestamp"] with no source and seq 0, this gives [[0, 0.125,
    // ..., 0.625], 0.0]; scheduleStream puts the channel in front.
    stream.values = [segments, source](std::uint64_t seq) {
        json values = json::array();
        for (const auto &name : segments) {
            json value = source ? source(name) : json();
            values.push_back(value.is_null() ? segmentValue(name, seq) : std::move(value));
        }
        return values;
    };
    // A later announcement on the same channel from the same client replaces the earlier topic.
    begin(std::move(stream), from.get());
}

void RtdeService::keepHistory(History history)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Records and announcements share the same count and byte limits; received_ limits raw bytes
    // separately.
    records_.setLimits(history.messages, history.messageBytes);
    announcements_.setLimits(history.messages, history.messageBytes);
    received_.setLimit(history.bytes);
}

std::vector<RtdeRecord> RtdeService::records() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return records_.values();
}

std::vector<json> RtdeService::announcements() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return announcements_.values();
}

std::size_t RtdeService::recordCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return records_.total();
}

std::size_t RtdeService::pings() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pings_;
}

std::string RtdeService::received() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return received_.text();
}

std::uint16_t RtdeService::udpClientPort() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return hasUdpClient_ ? udpClient_.port() : 0;
}

std::size_t RtdeService::greetingRequests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return greetingRequests_;
}

// Connection count, greeting requests and per-channel streamed counts are kept.
void RtdeService::clearReceived()
{
    std::lock_guard<std::mutex> lock(mutex_);
    records_.clear();
    announcements_.clear();
    received_.clear();
    pings_ = 0;
}

bool RtdeService::waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition runs with mutex_ held, so the waiters' lambdas read fields directly; the
    // result is the condition's value when the wait ends.
    return changed_.wait_for(lock, timeout, condition);
}

bool RtdeService::waitForRecords(std::size_t count, std::chrono::milliseconds timeout) const
{
    return waitUntil([&] { return records_.total() >= count; }, timeout);
}

bool RtdeService::waitForPings(std::size_t count, std::chrono::milliseconds timeout) const
{
    return waitUntil([&] { return pings_ >= count; }, timeout);
}

bool RtdeService::waitForConnections(std::size_t count, std::chrono::milliseconds timeout) const
{
    return waitUntil([&] { return connections_ >= count; }, timeout);
}

void RtdeService::onRecord(std::function<void(const RtdeRecord &)> observer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = std::move(observer);
}

void RtdeService::writeToPeers(const std::string &bytes, std::size_t piece, std::chrono::milliseconds gap)
{
    // For stream transports, every open connection gets the bytes; gap applies only here.
    if (transport_ != Transport::Udp) {
        for (auto &peer : peers_)
            if (peer->connection->isOpen())
                peer->connection->sendInPieces(bytes, piece, gap);
        return;
    }
    asio::ip::udp::endpoint client;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!hasUdpClient_)
            return;
        client = udpClient_;
    }
    // For UDP, only the last datagram sender gets the bytes, and nothing is sent before one has
    // written.
    sendDatagrams(bytes, piece, client);
}

void RtdeService::sendDatagrams(const std::string &bytes, std::size_t piece,
                                const asio::ip::udp::endpoint &to)
{
    auto &socket = udpReplySocket();
    // Piece 0 means one datagram; 10 bytes with piece 4 go as datagrams of 4, 4 and 2 bytes.
    const std::size_t step = piece == 0 ? bytes.size() : piece;
    // `at == 0` makes empty input still send one empty datagram, and the break below ends the
    // loop, since step is then 0.
    for (std::size_t at = 0; at < bytes.size() || at == 0; at += step) {
        sendDatagram(socket, bytes.data() + at, std::min(step, bytes.size() - at), to);
        if (bytes.empty())
            break;
    }
}

void RtdeService::sendRecord(const json &record, char kind) { sendRaw(encode(record, kind)); }

void RtdeService::sendRaw(std::string bytes)
{
    io_.run([&] { writeToPeers(bytes, 0, std::chrono::milliseconds(0)); });
}

void RtdeService::sendRawInPieces(std::string bytes, std::size_t piece, std::chrono::milliseconds gap)
{
    io_.run([&] { writeToPeers(bytes, piece, gap); });
}

void RtdeService::startStream(RtdeStream stream)
{
    // A null owner makes the stream go to every peer through writeToPeers, not to one client.
    io_.run([this, &stream] { begin(std::move(stream), nullptr); });
}

void RtdeService::begin(RtdeStream stream, Peer *owner)
{
    const auto found = streams_.find({owner, stream.channel});
    if (found != streams_.end())
        end(found);
    // perWrite is the number of records sent on each timer firing; 0 is raised to 1.
    if (stream.perWrite == 0)
        stream.perWrite = 1;
    auto state = std::make_shared<StreamState>(std::move(stream), io_.context());
    // With batches at 0, the first firing is due at once.
    state->start = Clock::now();
    state->period = periodOf(state->config.hz);
    state->owner = owner;
    streams_[{owner, state->config.channel}] = state;
    scheduleStream(state);
}

RtdeService::Streams::iterator RtdeService::end(Streams::iterator stream)
{
    // Cancelling alone does not stop a handler already queued with success; the flag does. Returns
    // the next iterator for erase loops.
    stream->second->stopped = true;
    stream->second->timer.cancel();
    return streams_.erase(stream);
}

void RtdeService::scheduleStream(const std::shared_ptr<StreamState> &state)
{
    // Record n goes n periods after the start, never earlier: a timer that fires late catches up
    // only on what was due.
    const auto due = static_cast<Clock::rep>(state->batches * state->config.perWrite);
    // With perWrite 2 and a 100 ms period, firings are due 0, 200 and 400 ms after the start, each
    // with 2 records; a late timer finds the next due time already passed and fires at once.
    state->timer.expires_at(state->start + state->period * due);
    state->timer.async_wait([this, state](std::error_code error) {
        if (error || state->stopped)
            return;
        std::string batch;
        std::size_t inBatch = 0;
        const auto &config = state->config;
        // count 0 means unlimited; otherwise at most count records are sent in total.
        while (inBatch < config.perWrite && (config.count == 0 || state->seq < config.count)) {
            json record = json::array({config.channel});
            // Without a values function, each record is [channel, seq].
            const json values = config.values ? config.values(state->seq) : json::array({state->seq});
            for (const auto &value : values)
                record.push_back(value);
            batch += encode(record, config.kind);
            ++state->seq;
            ++inBatch;
        }
        // Owned by a stream client, owned by a UDP client (which also counts as traffic for the
        // probe), or unowned and sent to all peers.
        if (!batch.empty() && state->owner && state->owner->connection) {
            state->owner->connection->sendInPieces(std::move(batch), config.piece,
                                                   std::chrono::milliseconds(0));
        } else if (!batch.empty() && state->owner) {
            sendDatagrams(batch, config.piece, state->owner->address);
            state->owner->lastSent = Clock::now();
        } else if (!batch.empty()) {
            writeToPeers(batch, config.piece, std::chrono::milliseconds(0));
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Keyed by channel alone, so topics of different clients on one channel overwrite each
            // other's count.
            streamed_[config.channel] = state->seq;
        }
        changed_.notify_all();
        ++state->batches;
        // A finished finite stream stops firing but stays in streams_ until ended.
        if (config.count != 0 && state->seq >= config.count)
            return;
        scheduleStream(state);
    });
}

void RtdeService::stopStream(int channel)
{
    io_.run([this, channel] {
        // Ends that channel's topics for every owner, including test-started ones.
        for (auto it = streams_.begin(); it != streams_.end();)
            it = it->first.second == channel ? end(it) : std::next(it);
    });
}

void RtdeService::stopStreams()
{
    io_.run([this] {
        while (!streams_.empty())
            end(streams_.begin());
    });
}

std::uint64_t RtdeService::streamed(int channel) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = streamed_.find(channel);
    // An unknown channel reads as 0.
    return found == streamed_.end() ? 0 : found->second;
}

void RtdeService::setAutoStream(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    autoStream_ = on;
}

void RtdeService::setFieldSource(std::function<json(const std::string &name)> source)
{
    std::lock_guard<std::mutex> lock(mutex_);
    fieldSource_ = std::move(source);
}

std::size_t RtdeService::connections() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

bool RtdeService::written() const
{
    return io_.run([this] {
        // Closed connections and peers without a connection count as written; with no peers the
        // answer is true.
        return std::all_of(peers_.begin(), peers_.end(), [](const std::shared_ptr<Peer> &peer) {
            return !peer->connection || !peer->connection->isOpen() || peer->connection->written();
        });
    });
}

void RtdeService::closeConnections()
{
    io_.run([this] {
        // Closing leaves peers_ and topics alone here; they end when each connection's leave
        // callback reaches left().
        for (auto &peer : peers_)
            peer->connection->close();
    });
}

void RtdeService::resetConnections()
{
    io_.run([this] {
        for (auto &peer : peers_)
            peer->connection->reset();
    });
}

void RtdeService::pauseReading(bool paused)
{
    io_.run([this, paused] {
        for (auto &peer : peers_) {
            if (paused)
                peer->connection->pauseReading();
            else
                peer->connection->resumeReading();
        }
    });
}

} // namespace fake
