// A global allocation counter for the benchmarks: include in exactly one .cpp per program.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace bench_alloc {
// Goes up in each operator new below and is never lowered by a delete, so the difference of two
// count() readings is the allocations made between them, not the blocks still live. Relaxed order
// is enough because no other data is published through it.
inline std::atomic<long long> g_allocations{0};
inline long long count() {
    return g_allocations.load(std::memory_order_relaxed);
}
}  // namespace bench_alloc

void* operator new(std::size_t n) {
    bench_alloc::g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken here for exhausted memory, so a zero-size
    // request asks for one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    bench_alloc::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    bench_alloc::g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
// Every form of delete ends in free because every operator new here takes its memory from malloc.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
