#pragma once

#include <ostream>
#include <streambuf>
#include <string>

#include "ovra_sdk/handlers.h"

namespace kest {

/// Where a log statement stands: its level, source file name and line, fixed per record.
struct LogSite
{
    int level;
    const char *file;
    int line;
};

/// One log record of a connector: where it is logged and its fixed text (null: the connector has
/// no such record).
struct LogText
{
    LogSite site;
    const char *text;
};

/// The part of `path` after its last '/', or the whole path when it holds none.
const char *fileBaseName(const char *path);

/// Writes "[level] [file:line] message\n" to the standard error stream, without waiting for a
/// reader: a record that finds no room there (a full pipe nobody reads, a stopped terminal) is
/// dropped, and the next one written is preceded by "[Warning] [log:0] <n> log records dropped:
/// the standard error stream was full". A file is written as always.
void defaultLogHandler(int level, const char *file, int line, const std::string &message);

/// Hands one record whose text is ready to `handler` (empty: the default handler), without the
/// stream a Log builds: for records written many times per call. A handler that throws loses the
/// record, never the caller.
void emitLog(const LogHandler &handler, const LogSite &site, const std::string &message);

/// Collects the text of one record and hands it to the handler on every flush.
class LogBuf : public std::streambuf
{
public:
    explicit LogBuf(LogHandler handler);
    ~LogBuf() override;

    int level = 0;
    const char *file = "";
    int line = 0;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char *s, std::streamsize n) override;
    int sync() override;

private:
    std::string text_;
    LogHandler handler_;
};

/// One log statement: stream text into it; it reaches the handler when flushed or destroyed.
/// An empty handler means the default handler. A handler that throws is contained here.
class Log
{
public:
    explicit Log(const LogHandler &handler);
    Log(const LogHandler &handler, const LogSite &site);
    Log(const Log &) = delete;
    Log &operator=(const Log &) = delete;
    /// Flushes the record to the handler; lets a forced unwind from the handler pass (see
    /// foundation/forced_unwind.h).
    virtual ~Log() noexcept(false);

    LogBuf &buf() { return buf_; }
    std::ostream &stream() { return stream_; }

    template <class T>
    Log &operator<<(const T &value)
    {
        stream_ << value;
        return *this;
    }
    Log &operator<<(std::ostream &(*manipulator)(std::ostream &))
    {
        stream_ << manipulator;
        return *this;
    }

private:
    LogBuf buf_;
    std::ostream stream_;
};

} // namespace kest
