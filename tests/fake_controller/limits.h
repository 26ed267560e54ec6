#pragma once

// What the fake controller takes from one client, in one place. Users run the program for as long
// as they like, with clients of any quality: no client input ends it, and no client makes it hold
// more than these bounds. Each is far above what the tests, the examples and the demonstration
// send. The README's section on the fake controller lists them.

#include <cstddef>

namespace fake::limits {

/// Nesting of arrays and objects in a JSON-RPC request or a real-time record. Deeper values are
/// refused before anything recurses into them.
constexpr std::size_t kNesting = 64;

/// Longest JSON-RPC request frame payload; a longer frame header closes the connection.
constexpr std::size_t kRequestBytes = 4u << 20;
/// Longest real-time record frame payload (what a frame of kind 0 can hold); a longer frame header
/// closes the connection.
constexpr std::size_t kRecordBytes = 0xffff;
/// Longest script; a longer one is answered with an "error" event and skipped to its terminator.
constexpr std::size_t kScriptBytes = 1u << 20;

/// What may wait to be written to a client that does not read, whatever one request makes the
/// program write and however its answers are timed (held back, written in pieces): a JSON-RPC or
/// script client's answers (a script's events too) are made only as they fit, and the client is
/// not read while some wait to be made; a real-time client has its oldest records dropped. One
/// answer or event longer than this, its frame's header or terminator included, is dropped.
constexpr std::size_t kQueuedBytes = 4u << 20;
/// What each answer that waits counts against kQueuedBytes beside its bytes: more than the program
/// keeps for it (its place in the queue, the allocator's share), so that what waits for a client
/// holds no more memory than kQueuedBytes, however small and many its answers are. Answers
/// written at once wait joined, 64 KiB to an entry.
constexpr std::size_t kAnswerBookkeeping = 256;

/// One turn of a service's thread for one client: it makes at most this many of the client's
/// answers (or events), or stops once they hold this many bytes (an answer is made whole), and
/// writes at most this many bytes in one system call; then the other clients take their turns.
/// So one client never keeps the others waiting for long, however much its requests make the
/// program write.
constexpr std::size_t kTurnAnswers = 32;
constexpr std::size_t kTurnBytes = 128u << 10;

/// Real-time output topics a client may announce: on a channel below kChannels (so at most that
/// many at once), at a frequency from kLowestStreamHz to kStreamHz hertz (0 removes the topic),
/// each of at most kTopicSegments fields. Other announcements are refused with an error record on
/// channel 100. A client's topics end when it leaves.
constexpr int kChannels = 100;
constexpr double kStreamHz = 10000.0;
/// One record every 10^9 s: far inside the program's clock (nanoseconds in 64 bits, 292 years).
constexpr double kLowestStreamHz = 1e-9;
constexpr std::size_t kTopicSegments = 512;

/// Real-time input topics a client may announce: on a channel below kChannels, of at most
/// kTopicSegments fields, or it is refused as an output topic would be. The simulated robot keeps
/// one for each channel (a later announcement of the channel replaces it), for every client: at
/// most kChannels of them, each as large as a record may be.

/// Named values (RegisterControl.setBool, setInt32, setDouble, each kind and key its own value):
/// at most kNamedValues of them, their keys kNamedValueKeyBytes in all. One that would pass either
/// bound is refused with a JSON-RPC error; a value set again in place of its earlier one always
/// takes. The controller keeps them for as long as it runs, whoever set them.
constexpr std::size_t kNamedValues = 10000;
constexpr std::size_t kNamedValueKeyBytes = 1u << 20;

/// What the program keeps in memory, per service, of what it received (history.h): the latest
/// messages and received bytes, and at most kKeptMessageBytes of messages (their decoded values
/// included).
constexpr std::size_t kKeptMessages = 1000;
constexpr std::size_t kKeptBytes = 1u << 20;
constexpr std::size_t kKeptMessageBytes = 8u << 20;

} // namespace fake::limits
