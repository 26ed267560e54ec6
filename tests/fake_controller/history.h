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

/// How much a service keeps: the last `messages` requests, records or scripts and the last
/// `bytes` received bytes of each kind it keeps. Counts (and the waits on them) still cover
/// everything received since the last clear.
struct History
{
    static constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

    std::size_t messages = kAll;
    std::size_t bytes = kAll;

    static History everything() { return {}; }
    static History window(std::size_t messages, std::size_t bytes) { return {messages, bytes}; }
};

/// The latest entries added, at most `limit` of them, and how many were added in all. Not
/// thread-safe: its owner guards it.
template <class T>
class Window
{
public:
    void setLimit(std::size_t limit)
    {
        limit_ = limit;
        trim();
    }

    void add(T value)
    {
        items_.push_back(std::move(value));
        ++total_;
        trim();
    }

    /// Adds `count` entries at once (received bytes).
    void add(const T *first, std::size_t count)
    {
        items_.insert(items_.end(), first, first + count);
        total_ += count;
        trim();
    }

    /// Entries added since the last clear, kept or not.
    std::size_t total() const { return total_; }
    const std::deque<T> &kept() const { return items_; }
    std::vector<T> values() const { return {items_.begin(), items_.end()}; }

    void clear()
    {
        items_.clear();
        total_ = 0;
    }

private:
    void trim()
    {
        if (items_.size() > limit_)
            items_.erase(items_.begin(), items_.end() - static_cast<std::ptrdiff_t>(limit_));
    }

    std::deque<T> items_;
    std::size_t limit_ = History::kAll;
    std::size_t total_ = 0;
};

/// Received bytes: `text()` is the kept ones.
class ByteWindow : public Window<char>
{
public:
    std::string text() const { return {kept().begin(), kept().end()}; }
};

} // namespace fake
