#include "foundation/log.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>

#include "foundation/deadline_io.h"
#include "foundation/forced_unwind.h"
#include "foundation/fork_locks.h"

namespace kest {

const char *fileBaseName(const char *path)
{
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

namespace {

constexpr LogSite kDroppedRecords{2, "log", 0};
constexpr const char *kLevelNames[] = {"Critical", "Error", "Warning", "Info", "Debug", "BackTrace"};
// How long the rest of a record that began to go out may wait for room.
constexpr std::chrono::milliseconds kRestWait{100};

std::string recordText(int level, const char *file, int line, const std::string &message)
{
    const char *name = level >= 0 && level < 6 ? kLevelNames[level] : "Unknown";
    std::string text =
        std::string("[") + name + "] [" + (file ? file : "") + ":" + std::to_string(line) + "] ";
    text += message;
    text += '\n';
    return text;
}

/// Writes `text` to the standard error descriptor without ever waiting for a reader: a record
/// that finds no room there (a pipe nobody reads, a stopped terminal) is not written, and the
/// rest of one that began to go out waits kRestWait at most. False when not all of it went out.
/// Pieces of PIPE_BUF bytes at most: each goes out whole or not at all once poll() found room.
bool writeWithoutWaiting(const std::string &text)
{
    struct stat status;
    if (::fstat(STDERR_FILENO, &status) != 0)
        return false;
    const bool file = S_ISREG(status.st_mode); // a file needs no reader: written as always
    const bool socket = S_ISSOCK(status.st_mode);
    const auto deadline = io::Clock::now() + kRestWait;
    std::size_t at = 0;
    while (at < text.size()) {
        if (!file) {
            pollfd p{STDERR_FILENO, POLLOUT, 0};
            const int ready = ::poll(&p, 1, at == 0 ? 0 : io::remainingMs(deadline));
            if (ready < 0 && errno == EINTR)
                continue;
            // No room in time, or no reader at all (a write would raise SIGPIPE).
            if (ready <= 0 || (p.revents & (POLLERR | POLLNVAL)) != 0)
                return false;
        }
        const std::size_t piece = file ? text.size() - at : std::min<std::size_t>(text.size() - at, PIPE_BUF);
        const ssize_t n = socket ? ::send(STDERR_FILENO, text.data() + at, piece, MSG_DONTWAIT | MSG_NOSIGNAL)
                                 : ::write(STDERR_FILENO, text.data() + at, piece);
        if (n > 0)
            at += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
    }
    return true;
}

// Records that found no room, reported before the next one that does.
std::atomic<unsigned long> droppedRecords{0};

} // namespace

void defaultLogHandler(int level, const char *file, int line, const std::string &message)
{
    std::string text = recordText(level, file, line, message);
    // One record at a time, so that long ones do not interleave; held for kRestWait at most.
    std::lock_guard<std::mutex> lock(fork_locks::defaultLog);
    const unsigned long dropped = droppedRecords.load();
    if (dropped > 0)
        text =
            recordText(kDroppedRecords.level, kDroppedRecords.file, kDroppedRecords.line,
                       std::to_string(dropped) + " log records dropped: the standard error stream was full") +
            text;
    if (writeWithoutWaiting(text))
        droppedRecords -= dropped;
    else
        ++droppedRecords;
}

void emitLog(const LogHandler &handler, const LogSite &site, const std::string &message)
{
    try {
        if (handler)
            handler(site.level, site.file, site.line, message);
        else
            defaultLogHandler(site.level, site.file, site.line, message);
    } catch (const ForcedUnwind &) {
        throw;
    } catch (...) {
        // A record is emitted from a destructor or a polling thread: a failing handler loses the
        // record, never the process.
    }
}

LogBuf::LogBuf(LogHandler handler) : handler_(handler ? std::move(handler) : LogHandler(defaultLogHandler)) {}

LogBuf::~LogBuf() = default;

LogBuf::int_type LogBuf::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
    text_.push_back(traits_type::to_char_type(c));
    return c;
}

std::streamsize LogBuf::xsputn(const char *s, std::streamsize n)
{
    text_.append(s, static_cast<std::size_t>(n));
    return n;
}

int LogBuf::sync()
{
    if (text_.empty())
        return 0;
    emitLog(handler_, LogSite{level, file, line}, text_);
    text_.clear();
    return 0;
}

Log::Log(const LogHandler &handler) : buf_(handler), stream_(&buf_) {}

Log::Log(const LogHandler &handler, const LogSite &site) : Log(handler)
{
    buf_.level = site.level;
    buf_.file = site.file;
    buf_.line = site.line;
}

Log::~Log() noexcept(false) { stream_.flush(); }

} // namespace kest
