#include "core/platform/MemoryTuning.h"

#include <malloc.h>

namespace pemu {

void tuneMemoryAllocator()
{
#ifdef M_MXFAST
    mallopt(M_MXFAST, 0);
#endif
}

}  // namespace pemu
