#pragma once

#include <cstddef>

// Counts every call of the global operator new (all forms) made on the calling thread while an
// AllocationCounter lives there. The test programs that link this replace the global allocation
// functions; outside a counter they behave as the standard ones.
namespace zelvtest
{
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    std::size_t count() const;

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

private:
    std::size_t startCount;
    bool wasCounting;
};
}
