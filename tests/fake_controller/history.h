#pragma once

// What a service of the fake controller keeps of what it received, for tests to read back. A test
// keeps everything (the default); a long-running program keeps a window of the latest messages
// and bytes, so its memory stays flat. Either way nothing is ever copied to make room: a window
// drops its oldest entries one by one, and storage grows in blocks.

#include <cstddef>
#include <deque>
#include <limits>
#include <string>
#include <vector>

namespace fake {

/// How much a service keeps: the last `messages` requests, records or scripts, as long as they hold
/// at most `messageBytes` in all, and the last `bytes` received bytes of each kind it keeps. Counts
/// (and the waits on them) still cover everything received since the last clear.
struct History
{
    static constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

    std::size_t messages = kAll;
    std::size_t bytes = kAll;
    std::size_t messageBytes = kAll;

    static History everything() { return {}; }
    static History window(std::size_t messages, std::size_t bytes, std::size_t messageBytes = kAll)
    {
        return {messages, bytes, messageBytes};
    }
};

/// The latest entries added, at most `count` of them and at most `bytes` by the sizes they were
/// added with, and how many were added in all. Not thread-safe: its owner guards it.
template <class T>
class Window
{
public:
    void setLimits(std::size_t count, std::size_t bytes = History::kAll)
    {
        countLimit_ = count;
        byteLimit_ = bytes;
        trim();
    }

    void add(T value, std::size_t size = 0)
    {
        items_.push_back(std::move(value));
        sizes_.push_back(size);
        keptBytes_ += size;
        ++total_;
        trim();
    }

    /// Entries added since the last clear, kept or not.
    std::size_t total() const { return total_; }
    const std::deque<T> &kept() const { return items_; }
    std::vector<T> values() const { return {items_.begin(), items_.end()}; }

    void clear()
    {
        items_.clear();
        sizes_.clear();
        keptBytes_ = 0;
        total_ = 0;
    }

private:
    void trim()
    {
        while (!items_.empty() && (items_.size() > countLimit_ || keptBytes_ > byteLimit_)) {
            items_.pop_front();
            keptBytes_ -= sizes_.front();
            sizes_.pop_front();
        }
    }

    std::deque<T> items_;
    std::deque<std::size_t> sizes_;
    std::size_t countLimit_ = History::kAll;
    std::size_t byteLimit_ = History::kAll;
    std::size_t keptBytes_ = 0;
    std::size_t total_ = 0;
};

/// Received bytes: the latest `limit` of them, and how many were received in all.
class ByteWindow
{
public:
    void setLimit(std::size_t limit)
    {
        limit_ = limit;
        trim();
    }

    void add(const char *first, std::size_t count)
    {
        bytes_.insert(bytes_.end(), first, first + count);
        total_ += count;
        trim();
    }

    std::size_t total() const { return total_; }
    std::string text() const { return {bytes_.begin(), bytes_.end()}; }

    void clear()
    {
        bytes_.clear();
        total_ = 0;
    }

private:
    void trim()
    {
        if (bytes_.size() > limit_)
            bytes_.erase(bytes_.begin(), bytes_.end() - static_cast<std::ptrdiff_t>(limit_));
    }

    std::deque<char> bytes_;
    std::size_t limit_ = History::kAll;
    std::size_t total_ = 0;
};

} // namespace fake
