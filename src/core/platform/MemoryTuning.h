#pragma once

namespace pemu {

// Freeing a large catalog tree in one go can stall the UI thread in the allocator's clean-up of
// its small-block bins; turning those bins off keeps such frees short. The worker threads share
// a few arenas, so memory freed on one is found again by the next. Called once by the host.
void tuneMemoryAllocator();

}  // namespace pemu
