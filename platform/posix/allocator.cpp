#include "platform/allocator.h"

#if !defined(__EMSCRIPTEN__)
#include <malloc.h>
#include <sys/mman.h>
#endif

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace platform {

#if defined(__EMSCRIPTEN__)

// WebAssembly has one linear memory that only ever grows: freed blocks stay in
// it for the next allocation, there is no mmap threshold, no arena per thread
// and no huge page to ask for. What the glibc version arranges is already how
// this heap behaves, and emscripten's mallopt knows none of glibc's knobs.
void KeepLargeBlocksForReuse() {}

void PutFramesOnHugePages() {}

#else

namespace {

// Marking only makes sense in a heap that keeps its blocks, and once: the
// applier asks again on every lossless run, and a process that never kept
// its blocks (a test, a fuzz target) would map and unmap 512 MB each time.
std::atomic<bool> g_blocksKept{false};
std::atomic<bool> g_marked{false};

}  // namespace

void KeepLargeBlocksForReuse() {
    // A 4000 x 3000 frame is 48 MB. Above the mmap threshold glibc hands such a
    // block back to the kernel on free() and maps fresh pages on the next
    // malloc(), and the first write to fresh pages costs about 2.5 ms per MB
    // here: more than decoding the picture. Serving every block from the heap
    // and not trimming its top lets the next entry reuse the same pages.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);  // 1 GiB: above any frame we accept
    // Every thread in the one heap. A thread's own arena grows in pieces of
    // at most 64 MB and glibc unmaps a piece as soon as it is all free,
    // whatever the trim threshold: a worker's next block of up to tens of MB
    // (a smaller frame, the patch's coefficients) would be fresh pages again.
    // The workers make a few large allocations per picture, so sharing the
    // heap's lock costs nothing measurable.
    mallopt(M_ARENA_MAX, 1);
    g_blocksKept = true;
}

void PutFramesOnHugePages() {
    if (!g_blocksKept || g_marked.exchange(true)) return;
    // Mapping a fresh 4 KB page costs more than writing it (a 48 MB frame
    // is 12288 faults, a third of a second of kernel time in a virtual
    // machine), and the first frames of a run are always fresh. With the
    // heap's next 512 MB marked for huge pages before anything lives there,
    // they are 2 MB faults instead: the heap grows over the marked range and
    // the frames land in it. Only address space until touched, and never
    // trimmed (KeepLargeBlocksForReuse); where the system has no huge pages,
    // or the heap cannot grow that far, nothing changes.
    constexpr size_t kMarked = size_t{512} << 20, kHugePage = size_t{2} << 20;
    void *area = std::malloc(kMarked);
    if (area == nullptr) return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(area) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(area) + kMarked) & ~(kHugePage - 1);
    if (end > begin) (void)madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
    std::free(area);
}

#endif

}  // namespace platform
