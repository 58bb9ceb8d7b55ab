// Replaces the global operator new and delete of the test program with
// malloc and free, and fails a block above the current limit.
#include "AllocationLimit.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// SIZE_MAX stands for no limit. It is atomic because threads may allocate while a test changes it.
std::atomic<size_t> limit{SIZE_MAX};

// A request for 0 bytes becomes 1, since malloc(0) may return null while operator new must not.
void* Allocate(size_t size) {
    if (size > limit.load(std::memory_order_relaxed)) throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

AllocationLimit::AllocationLimit(size_t largest) { limit = largest; }
// Goes back to no limit, not to an earlier one, so two of these objects must not overlap.
AllocationLimit::~AllocationLimit() { limit = SIZE_MAX; }

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
// The nothrow forms report the same failure as a null pointer.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
// All forms of delete can use free because all forms of new above take their block from malloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
