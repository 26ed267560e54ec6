#pragma once

// The log records a client or a log statement delivers, kept for assertions; safe to fill from a
// polling thread.

#include <cstddef>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ovra_sdk/handlers.h"
#include "support/collected.h"

namespace support {

struct LogRecord
{
    int level;
    std::string file;
    int line;
    std::string message;

    bool operator==(const LogRecord &other) const
    {
        return std::tie(level, file, line, message) ==
               std::tie(other.level, other.file, other.line, other.message);
    }
};

inline std::ostream &operator<<(std::ostream &out, const LogRecord &r)
{
    return out << '[' << r.level << "] " << r.file << ':' << r.line << ' ' << r.message;
}

class LogRecorder
{
public:
    kest::LogHandler handler()
    {
        return [this](int level, const char *file, int line, const std::string &message) {
            records_.add({level, file, line, message});
        };
    }

    std::vector<LogRecord> records() const { return records_.values(); }
    void clear() { records_.clear(); }

    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const auto &r : records())
            out.push_back(r.message);
        return out;
    }

    /// Records whose message is exactly `message`, of this level and file when they are given.
    std::size_t count(const std::string &message, int level = -1, const std::string &file = {}) const
    {
        const auto found =
            where([&](const LogRecord &r) { return r.message == message && matches(r, level, file); });
        return found.size();
    }

    /// Records whose message starts with `prefix` (a library or system text ends in details).
    std::vector<LogRecord> startingWith(const std::string &prefix) const
    {
        return where([&](const LogRecord &r) { return r.message.compare(0, prefix.size(), prefix) == 0; });
    }

    /// Records whose message starts with `prefix`, of this level and file when they are given.
    std::size_t countStartingWith(const std::string &prefix, int level = -1,
                                  const std::string &file = {}) const
    {
        std::size_t n = 0;
        for (const auto &r : startingWith(prefix))
            n += matches(r, level, file) ? 1 : 0;
        return n;
    }

    bool has(int level, const std::string &file, int line, const std::string &message) const
    {
        const LogRecord wanted{level, file, line, message};
        return !where([&](const LogRecord &r) { return r == wanted; }).empty();
    }

private:
    static bool matches(const LogRecord &r, int level, const std::string &file)
    {
        return (level < 0 || r.level == level) && (file.empty() || r.file == file);
    }

    template <class Predicate>
    std::vector<LogRecord> where(Predicate predicate) const
    {
        std::vector<LogRecord> found;
        for (auto &r : records())
            if (predicate(r))
                found.push_back(std::move(r));
        return found;
    }

    Collected<LogRecord> records_;
};

} // namespace support
