// Makes the program's operator new fail for large blocks while it lives:
// how the code behaves when memory runs out.
#pragma once

#include <cstddef>

// Under ThreadSanitizer the runtime's operator new takes the place of the one
// that applies the limit, so no limit holds there.
#ifdef KAVRO_THREAD_SANITIZER
constexpr bool kAllocationLimitHolds = false;
#else
constexpr bool kAllocationLimitHolds = true;
#endif

struct AllocationLimit {
    explicit AllocationLimit(size_t largest);  // blocks above largest bytes fail
    ~AllocationLimit();
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;
};
