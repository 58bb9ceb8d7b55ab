/*
 * Hands out one process-wide mutex, built on the first call.
 */
#include "RaceCoreLock.h"

std::mutex& RaceCoreLock() {
    static std::mutex lock;
    return lock;
}
