#include "core/platform/MemoryTuning.h"

#include "core/util/WorkerPool.h"

#include <malloc.h>

namespace pemu {

void tuneMemoryAllocator()
{
    // Fast bins stay on: without them every small block of a catalog being parsed goes through
    // the allocator's slow path (first shows from the file took twice as long), and malloc_trim
    // consolidates them before it gives memory back, so the resident size is the same.
#if defined(M_TRIM_THRESHOLD) && defined(M_MMAP_THRESHOLD)
    // Fixed, so the allocator does not raise them each time a large buffer (a page of a download,
    // a part of an encoded file) is freed: raised, they let every worker's arena keep tens of
    // megabytes of freed memory at its top, which malloc_trim gives back only for the main arena.
    constexpr int kLargeBlock = 2 * 1024 * 1024;
    mallopt(M_TRIM_THRESHOLD, kLargeBlock);
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
#endif
#ifdef M_ARENA_MAX
    // Without a limit, trees built on worker threads spread over up to eight arenas per core,
    // each keeping its own freed memory. With fewer arenas than workers, the workers share the
    // UI thread's arena, and its every allocation waits for a parse on another core: the window
    // then stalls for as long as a catalog takes to read. One arena per worker, the UI thread's
    // own, and a few for the toolkit's threads.
    mallopt(M_ARENA_MAX, static_cast<int>(WorkerPool::shared().maxThreadCount()) + 4);
#endif
}

}  // namespace pemu
