#include "legacy/capi/context_table.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace kest {
namespace legacy {
namespace capi {

namespace {

struct Entry
{
    std::int16_t handle;
    std::shared_ptr<Context> context;
};

struct Table
{
    std::mutex mutex;
    std::vector<Entry> entries;
    std::uint16_t counter = 0;
};

Table &table()
{
    static Table instance;
    return instance;
}

constexpr std::size_t kCapacity = 32;

} // namespace

std::shared_ptr<Context> findContext(std::int16_t handle)
{
    Table &t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    for (const Entry &entry : t.entries)
        if (entry.handle == handle)
            return entry.context;
    return nullptr;
}

int createContext(std::int16_t &handle)
{
    Table &t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.entries.size() >= kCapacity)
        return kTableFull;
    auto context = std::make_shared<Context>();
    const auto created = static_cast<std::int16_t>(t.counter++);
    t.entries.push_back({created, std::move(context)});
    handle = created;
    return 0;
}

int destroyContext(std::int16_t handle)
{
    std::shared_ptr<Context> ended;
    {
        Table &t = table();
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = std::find_if(t.entries.begin(), t.entries.end(),
                               [&](const Entry &entry) { return entry.handle == handle; });
        if (it == t.entries.end())
            return kNoContext;
        ended = std::move(it->context);
        t.entries.erase(it);
    }
    return 0; // the service ends here, outside the table's lock
}

int destroyAllContexts()
{
    std::vector<Entry> ended;
    {
        Table &t = table();
        std::lock_guard<std::mutex> lock(t.mutex);
        ended.swap(t.entries);
    }
    return 0;
}

} // namespace capi
} // namespace legacy
} // namespace kest
