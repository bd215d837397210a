#pragma once

#include <atomic>
#include <mutex>

// The process-wide object of a class shared by every instance of the deliverable (several
// plug-in instances in one host), with a reference count: the first user creates it, the last
// one to let it go deletes it. The class declares ZelvSharedInstance<Class> a friend when its
// destructor is private.
template <typename Shared>
class ZelvSharedInstance
{
public:
    // Takes a reference; create() makes the object when there is none.
    template <typename Factory>
    static Shared* acquire (Factory&& create)
    {
        const std::lock_guard<std::mutex> lock (mutex());

        if (count()++ == 0)
            object().store (create());

        return object().load();
    }

    // Gives a reference back; the last one deletes the object.
    static void release()
    {
        const std::lock_guard<std::mutex> lock (mutex());

        if (count() > 0 && --count() == 0)
            delete object().exchange (nullptr);
    }

    // The object without taking a reference (null when there is none); safe on any thread.
    static Shared* get() { return object().load(); }

    static int references()
    {
        const std::lock_guard<std::mutex> lock (mutex());
        return count();
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }

    static int& count()
    {
        static int c = 0;
        return c;
    }

    static std::atomic<Shared*>& object()
    {
        static std::atomic<Shared*> o { nullptr };
        return o;
    }
};
