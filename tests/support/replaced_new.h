#pragma once

#include <cstddef>
#include <new>

// Replaces every plain form of the global operator new and delete with
// ALLOCATE(size) (a noexcept function that answers null when it refuses)
// and RELEASE(pointer), so that each block is counted and freed by its own
// kind. The aligned forms are left to the library. Use once per test
// executable, at namespace scope.
#define QUINTREL_REPLACE_GLOBAL_NEW(ALLOCATE, RELEASE)                       \
    void* operator new(std::size_t size) {                                   \
        if (void* p = ALLOCATE(size)) {                                      \
            return p;                                                        \
        }                                                                    \
        throw std::bad_alloc();                                              \
    }                                                                        \
    void* operator new[](std::size_t size) {                                 \
        if (void* p = ALLOCATE(size)) {                                      \
            return p;                                                        \
        }                                                                    \
        throw std::bad_alloc();                                              \
    }                                                                        \
    void* operator new(std::size_t size, const std::nothrow_t&) noexcept {   \
        return ALLOCATE(size);                                               \
    }                                                                        \
    void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { \
        return ALLOCATE(size);                                               \
    }                                                                        \
    void operator delete(void* p) noexcept {                                 \
        RELEASE(p);                                                          \
    }                                                                        \
    void operator delete[](void* p) noexcept {                               \
        RELEASE(p);                                                          \
    }                                                                        \
    void operator delete(void* p, std::size_t) noexcept {                    \
        RELEASE(p);                                                          \
    }                                                                        \
    void operator delete[](void* p, std::size_t) noexcept {                  \
        RELEASE(p);                                                          \
    }                                                                        \
    void operator delete(void* p, const std::nothrow_t&) noexcept {          \
        RELEASE(p);                                                          \
    }                                                                        \
    void operator delete[](void* p, const std::nothrow_t&) noexcept {        \
        RELEASE(p);                                                          \
    }
