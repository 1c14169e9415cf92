// The volume control writes its two keys every frame of the game scene: once the keys exist,
// writes and reads must not allocate.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "runtime/prefs/PrefsStore.h"

namespace {
// Counts allocations of the whole program, the test framework's included, so a test compares two
// readings and not the total.
std::atomic<long> gAllocations{0};
}

// Every plain form is replaced, so what one form allocates another can free.
namespace {
// malloc(0) may return null, which would look like a failure, so a request for 0 bytes asks for 1.
void* counted(std::size_t n) noexcept {
    ++gAllocations;
    return std::malloc(n ? n : 1);
}
// The throwing forms of new may not return null, so a failed malloc becomes bad_alloc here.
void* countedOrThrow(std::size_t n) {
    if (void* p = counted(n)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) {
    return countedOrThrow(n);
}
void* operator new[](std::size_t n) {
    return countedOrThrow(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return counted(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return counted(n);
}
// Memory from each replaced new comes from malloc, so all the delete forms hand it to free; the
// size, where given, is not needed.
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
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

// The first four writes create the keys and may allocate; counting starts after them.
TEST(PrefsStoreSteadyFrame, WritesToExistingKeysAllocateNothing) {
    runtime::PrefsStore s;
    s.setFloat("mainVol", 35);
    s.setFloat("sfxVol", 45);
    s.setInt("GraphicsQuality", 1);
    s.setString("SelectedLanguage", "English");

    const long before = gAllocations.load();
    int reads = 0;
    for (int frame = 0; frame < 200; ++frame) {
        // Cycles through 35, 36 and 37 so that the value really changes, while sfxVol below is
        // rewritten with the same 45.
        s.setFloat("mainVol", 35.0f + static_cast<float>(frame % 3));
        s.setFloat("sfxVol", 45);
        s.setInt("GraphicsQuality", frame % 3);
        // Both words have seven letters, so a switch never needs a longer string than the one
        // stored.
        s.setString("SelectedLanguage", frame % 2 ? "Myanmar" : "English");
        reads += s.getInt("GraphicsQuality") + static_cast<int>(s.getFloat("mainVol")) +
                 s.hasKey("sfxVol");
    }
    // Read before the checks that follow, so their own allocations cannot count.
    EXPECT_EQ(gAllocations.load() - before, 0);
    EXPECT_GT(reads, 0);
    EXPECT_TRUE(s.hasUnsavedChanges());
}

}  // namespace
