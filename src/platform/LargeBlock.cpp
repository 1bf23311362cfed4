#include "platform/LargeBlock.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace tsumugi::platform {
namespace {

constexpr size_t kPage = 4096;
constexpr size_t kLargePage = size_t{2} << 20;

constexpr size_t RoundUp(size_t n, size_t to) {
    return (n + to - 1) / to * to;
}

// The length mapped for a large block: whole 4 KiB pages, and a whole last large page when the block
// fills at least half of it (less would leave more unused than it saves).
constexpr size_t MappedLength(size_t bytes) {
    const size_t length = RoundUp(bytes, kPage);
    return length % kLargePage >= kLargePage / 2 ? RoundUp(length, kLargePage) : length;
}

}  // namespace

void* AllocateZeroedBlock(size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (bytes < kLargeBlockBytes) return std::calloc(1, bytes);
    if (bytes > SIZE_MAX - 2 * kLargePage) return nullptr;
    const size_t length = MappedLength(bytes);
    // Map a large page more than needed, then give back what lies before the first 2 MiB boundary and
    // after the block, so the block starts on a boundary.
    void* mapped =
        ::mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = RoundUp(start, kLargePage);
    if (aligned > start) ::munmap(mapped, aligned - start);
    const uintptr_t end = start + length + kLargePage;
    if (end > aligned + length) ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    void* block = reinterpret_cast<void*>(aligned);
    // Only advice: where large pages are off, the block is served in small pages.
    ::madvise(block, length, MADV_HUGEPAGE);
    return block;
}

void FreeBlock(void* block, size_t bytes) {
    if (block == nullptr) return;
    if (bytes == 0) bytes = 1;
    if (bytes < kLargeBlockBytes) {
        std::free(block);
        return;
    }
    ::munmap(block, MappedLength(bytes));
}

}  // namespace tsumugi::platform
