#pragma once

namespace pemu {

// Freeing a large catalog tree in one go can stall the UI thread in the allocator's clean-up of
// its small-block bins; turning those bins off keeps such frees short. Called once by the host.
void tuneMemoryAllocator();

}  // namespace pemu
