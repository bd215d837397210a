/*
 * A process-wide map of weak pointers lets definitions with equal keys share one block of sample
 * data without the map keeping it alive.
 */
#include "engine/ZelvSampleDataCache.h"

std::mutex& ZelvSampleDataCache::lock()
{
    static std::mutex m;
    return m;
}

std::map<juce::String, std::weak_ptr<const ZelvSampleDataCache::Data>>& ZelvSampleDataCache::entries()
{
    static std::map<juce::String, std::weak_ptr<const Data>> held;
    return held;
}

ZelvSampleDataCache::Shared ZelvSampleDataCache::find (const juce::String& key)
{
    if (key.isEmpty())
        return {};

    const std::lock_guard<std::mutex> guard (lock());
    const auto found = entries().find (key);
    // An entry can outlast its data; locking its weak pointer then gives null, the same answer as
    // a missing key.
    return found != entries().end() ? found->second.lock() : Shared();
}

ZelvSampleDataCache::Shared ZelvSampleDataCache::keep (const juce::String& key, std::unique_ptr<Data> data)
{
    Shared shared (std::move (data));

    if (key.isEmpty() || shared == nullptr)
        return shared;

    const std::lock_guard<std::mutex> guard (lock());
    auto& held = entries();

    // Entries whose data has gone are dropped as new ones come.
    for (auto it = held.begin(); it != held.end();)
        it = it->second.expired() ? held.erase (it) : std::next (it);

    // A key already present now leads to the newer data, while earlier holders keep theirs.
    held[key] = shared;
    return shared;
}

int ZelvSampleDataCache::getNumHeld()
{
    const std::lock_guard<std::mutex> guard (lock());
    int count = 0;

    // Expired entries stay until a later keep sweeps them, so the map's size could count too many.
    for (const auto& entry : entries())
        count += entry.second.expired() ? 0 : 1;

    return count;
}
