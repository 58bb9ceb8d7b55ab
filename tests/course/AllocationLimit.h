// Makes the program's operator new fail for large blocks while it lives:
// how the code behaves when memory runs out.
#pragma once

#include <cstddef>

struct AllocationLimit {
    explicit AllocationLimit(size_t largest);  // blocks above largest bytes fail
    ~AllocationLimit();
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;
};
