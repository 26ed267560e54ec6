#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ovra_sdk/export.h"
#include "ovra_sdk/handlers.h"
#include "ovra_sdk/records.h"
#include "ovra_sdk/rtde_records.h"

namespace kest {
namespace ovra_sdk {

/// The client of the controller's real-time data exchange service.
///
/// Typical use: connect, login, setTopic for each topic (a direction, field names, a rate; the
/// service's greeting lists the names it knows), then subscribe to output topics or publish on
/// input topics. Records of subscribed topics reach their callbacks on the client's polling
/// thread, one at a time, in arrival order.
///
/// Mode 0 talks TCP, mode 1 the controller's local socket, every other mode UDP (which has no
/// connected state: hasConnected is false and disconnect returns -1). Over UDP the client takes
/// datagrams from the service's host only, from any of its ports, and a record may span
/// datagrams; after a lost datagram the bytes that follow complete the cut record, which is then
/// dropped as unreadable, and the records after it arrive again.
///
/// What belongs to a link ends with it: its login, its greeting, topics and subscriptions, and
/// the records read on it. A connect that opens a new link starts as after disconnect, with a
/// fresh client's state but for the handlers and what was set before the first connect or after
/// a disconnect. UDP has no session on the client's side: every connect opens a new link (a new
/// socket, which the service takes for a new client), so it logs the client out and forgets the
/// greeting, topics and subscriptions of the link before; only a login or a subscription made
/// before the first connect passes to the link it opens. After any connect to another controller,
/// or the same one again, log in and declare the topics again.
///
/// Copies share one client; the last copy stops the polling thread and closes the link.
///
/// In a process forked while the client was open, the child's copy answers as a client without a
/// link and sends nothing (README, "Processes that fork").
///
/// Which handlers may destroy their client (release its last copy):
/// - a subscriber, on the polling thread;
/// - the event handler, on the polling thread or inside whichever call found the link lost or
///   closed it (hasConnected, hasConnected1, connect, login, setTopic, removeTopic, publish,
///   disconnect);
/// - the publish callback.
/// The call that ran the handler then returns at once, sending nothing more (hasConnected false,
/// removeTopic 1, disconnect 0, every other call -1), and no handler of the destroyed client is
/// called again. The log handler must not destroy its client.
///
/// The greeting, the records sent (publish, and the announcements of setTopic and removeTopic),
/// the controller messages a subscriber pops (popRobotMsgVector) and the log text of a record
/// holding a map are JSON values of the JSON library, which frees their arrays and objects
/// through a list it allocates, in a destructor that may not throw: one allocation that fails
/// while one is freed ends the process with std::terminate (however much memory is left). The
/// other pops read the record's bytes without one.
class OVRA_SDK_API RtdeClient
{
public:
    struct Impl;

    /// Reads one received record of a subscribed channel (see subscribe).
    using Subscriber = std::function<void(InputParser &)>;
    /// Writes the values of one record to publish (see publish).
    using Publisher = std::function<void(OutputBuilder &)>;

    /// Creates the transport and starts its polling thread; no link is opened yet. Throws
    /// std::system_error when the thread or its wake-up descriptor cannot be made (threads or
    /// descriptors exhausted).
    explicit RtdeClient(int mode = 0);
    /// Shares `other`'s client: link, thread, topics and handlers.
    RtdeClient(const RtdeClient &other);
    /// Shares `other`'s client; the client this copy held ends when this was its last copy.
    RtdeClient &operator=(const RtdeClient &other);
    /// The last copy logs out, disconnects and stops the polling thread: joins it, or, when a
    /// handler on the polling thread destroys its own client, leaves it to end once the handler
    /// returns.
    ~RtdeClient();

    /// Replaces the log handler; an empty handler leaves the current one in place. Records come
    /// on the calling thread or on the polling thread.
    void setLogHandler(const LogHandler &handler);

    /// Connects and reads the service's greeting (its protocol version and field names).
    /// Returns 0, 1 when a link is already up (TCP, local), -1 when the link or the greeting
    /// fails. Throws std::system_error for a host text that is no numeric address and the JSON
    /// library's errors for a malformed greeting; UDP reports every failure by throwing. The
    /// local socket ignores host and port. Blocks up to 10 s for the connect and 10 s for the
    /// greeting (UDP: 10 s for both). A link that stays up keeps its topics across logout and login;
    /// a connect that opens a new link starts as after disconnect (see above).
    /// A port outside 0-65535 is refused before any socket is opened, with the Error record
    /// "RTDE client connect info FAILED: port <port> is outside 0-65535" and -1 (UDP: "RTDE UDP
    /// client connect info FAILED: ..." and std::system_error with std::errc::invalid_argument).
    int connect(const std::string &host, int port);
    /// Probes the link without taking data from it; a lost link is dropped and reported to the
    /// event handler with 1. Always false over UDP.
    bool hasConnected();
    /// Keeps `callback` (it is not called) and probes like hasConnected.
    bool hasConnected1(std::function<void(bool)> callback);
    /// Starts the polling thread's reading (the credentials are not sent). Returns 0, or -1
    /// when a TCP or local link is down (also when it ends or is replaced while login runs: the
    /// login is never the next link's) or when the polling thread does not answer within a
    /// second. Blocks until the polling thread has taken the login up (at most that second); a
    /// thread that is reading already, a subscriber running included, takes it up at once.
    int login(const std::string &user, const std::string &password);
    /// Whether the client is logged in: true from login until logout, disconnect or the loss of
    /// the link.
    bool hasLogined();
    /// Pauses the polling thread's reading; returns 0. No subscriber call begins once logout is
    /// called: records already read but not yet handed over wait for the next login, ahead of
    /// those still in the socket, and the thread pauses once its current read returns. A
    /// subscriber call already running on the polling thread finishes; logout does not wait for it
    /// (that subscriber may be waiting for something the caller holds).
    int logout();
    /// Closes the link and forgets the greeting, topics and subscriptions; the event handler is
    /// called with 1. Returns 0; -1 over UDP, doing nothing. After a link lost on its own, whose
    /// greeting, topics and subscriptions stay readable until this call or the next connect, it
    /// forgets them without a record or an event; when no link was ever up, or what the last one
    /// left is forgotten already, it changes nothing.
    ///
    /// An ordinary teardown (this call, logout first or not, or destroying the client) may log
    /// Error records from the polling thread: "doRead FAILED: RTDE client has not connected"
    /// when the thread was still reading as the link ended, and "Cannot find chanel <n>: ..."
    /// for a record that came in as the subscriptions were forgotten. Neither is a failure then.
    int disconnect();

    /// The greeting's version, -1 before a greeting.
    int getProtocolVersion();
    /// The greeting's names for records the client publishes, each with the number the service
    /// gave it; empty before a greeting.
    std::map<std::string, int> getInputMaps();
    /// The greeting's names for records the service sends, each with the number the service
    /// gave it; empty before a greeting.
    std::map<std::string, int> getOutputMaps();

    /// Declares a topic: to_server true for records the client publishes, false for records the
    /// service sends. `chanel` is taken when free, otherwise the first free channel (0 to 99 per
    /// direction). Returns the channel; -1 when not connected or logged in, a name is unknown or
    /// the announcement fails (the topic then stays declared, its channel taken, since the service
    /// may have received it: removeTopic gives it back); -2 when no channel is free.
    ///
    /// setTopic returns once the announcement is sent, without waiting for the service's decision.
    /// A topic the service refuses (a frequency it does not serve, say) is never streamed; the
    /// service answers with a record on channel 100, which without a subscriber there shows only
    /// as the Error record `Cannot find chanel 100: "<record>"` (from the fake controller:
    /// `[100,{"chanel":<n>,"error":"<reason>"}]`; over UDP the record is not quoted). To notice
    /// a refusal: subscribe to channel 100 before setTopic (the subscriber is called once per
    /// answer, though no pop reads its object), watch the log handler for that record, or check
    /// that the topic's first records arrive within a few of its periods. Records that arrive
    /// before their channel has a subscriber are logged as "Cannot find chanel <n>: ..." too:
    /// subscribe to the requested channel before setTopic to receive the first ones.
    int setTopic(bool to_server, const std::vector<std::string> &names, double frequency, int chanel);
    /// Gives a channel back and announces the removal; an output channel also loses its
    /// subscriber. Returns 0, or 1 when not connected or logged in. Records of the topic the
    /// service sent before it saw the removal still arrive, each logged as the Error record
    /// "Cannot find chanel <n>: ...".
    int removeTopic(bool to_server, int chanel);
    /// The topics declared for publishing, by channel.
    std::map<int, common_interface::RtdeRecipe> getRegisteredInputRecipe();
    /// The topics declared for receiving, by channel.
    std::map<int, common_interface::RtdeRecipe> getRegisteredOutputRecipe();

    /// Calls `callback` for every record of `chanel` until removeTopic or disconnect; replaces an
    /// earlier subscriber. Any channel may be given, one not declared yet (setTopic keeps the
    /// subscriber) and 100, the service's answers to announcements, included. Returns 0.
    /// A subscription made on a link, or after it was lost on its own, ends with that link (see
    /// disconnect): it gets none of a later link's records. One made before the first connect or
    /// after a disconnect passes to the next link.
    ///
    /// Only the current link's records are handed over: those read on a link that has since been
    /// closed or replaced (disconnect, a new connect) are dropped, also the ones that came in the
    /// same read or datagram as the record whose subscriber closed or replaced it. A subscriber
    /// that reconnects and subscribes again gets none of the old link's records.
    int subscribe(int chanel, Subscriber callback);
    /// Builds one record with `callback` (on the calling thread) and sends it. Returns 0, or -1
    /// when not connected or logged in, the callback is empty, the record exceeds a frame
    /// (65535 bytes of CBOR) or the send fails or takes more than 100 ms. Exceptions of the
    /// callback propagate; nothing is sent then. The record goes to the link the client was logged
    /// in on when publish began, or nowhere (-1) once that link has ended or been replaced.
    int publish(int chanel, Publisher callback);
    /// Called with 1 when the link is lost or closed (never over UDP). Returns 0.
    int setEventHandler(const EventHandler &handler);

private:
    Impl *d_;
};

} // namespace ovra_sdk
} // namespace kest
