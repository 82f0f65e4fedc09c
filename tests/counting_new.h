#pragma once
// Replaces the program's operator new with one that counts every allocation, so a test can
// show that a path allocates nothing. Include it from exactly one source file of a test
// program: the replacements are definitions, not declarations.
#include <atomic>
#include <cstdlib>
#include <new>

namespace orv::test {
inline std::atomic<long> allocations{0};
}  // namespace orv::test

// Every replacement stays out of line: inlined, GCC for some targets (aarch64) pairs the malloc
// and free inside them with the operators around them and warns of a mismatch that is not there.
[[gnu::noinline]] void* operator new(std::size_t n) {
    orv::test::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t n) { return operator new(n); }
// Callers that ask with nothrow must get the same malloc that delete frees into.
[[gnu::noinline]] void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    orv::test::allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n == 0 ? 1 : n);
}
[[gnu::noinline]] void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept {
    return operator new(n, t);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
