#pragma once

// Values that a handler adds on a polling thread while the test's thread reads them.

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace support {

template <class T>
class Collected
{
public:
    void add(T value)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        values_.push_back(std::move(value));
    }
    std::size_t size() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return values_.size();
    }
    std::vector<T> values() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return values_;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        values_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<T> values_;
};

} // namespace support
