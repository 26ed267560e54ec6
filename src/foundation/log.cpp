#include "foundation/log.h"

#include <cstdio>
#include <cstring>

#include "foundation/forced_unwind.h"

namespace kest {

const char *fileBaseName(const char *path)
{
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

void defaultLogHandler(int level, const char *file, int line, const std::string &message)
{
    static const char *const names[] = {"Critical", "Error", "Warning", "Info", "Debug", "BackTrace"};
    const char *name = level >= 0 && level < 6 ? names[level] : "Unknown";
    std::fprintf(stderr, "[%s] [%s:%d] %s\n", name, file ? file : "", line, message.c_str());
    std::fflush(stderr);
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
