// Memory for pictures and frames, taken from the system in 2 MiB pages where it offers them.  Every first
// touch of a fresh 4 KiB page costs a trap into the kernel, and a frame of 800 × 600 pixels spans 469 of
// them; on a virtual machine each trap costs several microseconds, so start-up spent a third of its time
// there.  Blocks of 1 MiB and more are mapped on a 2 MiB boundary and marked for large pages, so that one
// trap brings in 2 MiB; smaller blocks come from malloc as before.  A block comes zeroed either way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace tsumugi::platform {

// From this size on a block is mapped on its own and marked for large pages.
constexpr size_t kLargeBlockBytes = size_t{1} << 20;

// A zeroed block of `bytes` bytes (at least 1); nullptr when the system has no memory for it.
void* AllocateZeroedBlock(size_t bytes);
// Gives back a block of AllocateZeroedBlock with the same `bytes`; null is allowed.
void FreeBlock(void* block, size_t bytes);

// An allocator for containers of pixels (std::vector<uint32_t, LargeBlockAllocator<uint32_t>>).
template <class T>
struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        void* block = AllocateZeroedBlock(n * sizeof(T));
        if (block == nullptr) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t n) noexcept { FreeBlock(block, n * sizeof(T)); }
    template <class U>
    bool operator==(const LargeBlockAllocator<U>&) const noexcept {
        return true;
    }
};

// Frame-sized pixel arrays.
using PixelVector = std::vector<uint32_t, LargeBlockAllocator<uint32_t>>;

}  // namespace tsumugi::platform
