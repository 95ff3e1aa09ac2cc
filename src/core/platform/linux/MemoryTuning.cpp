#include "core/platform/MemoryTuning.h"

#include <malloc.h>

namespace pemu {

void tuneMemoryAllocator()
{
#ifdef M_MXFAST
    mallopt(M_MXFAST, 0);
#endif
#ifdef M_ARENA_MAX
    // Trees built on worker threads would otherwise spread over up to eight arenas per core,
    // each keeping its own freed memory.
    mallopt(M_ARENA_MAX, 4);
#endif
}

}  // namespace pemu
