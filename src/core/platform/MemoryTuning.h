#pragma once

namespace pemu {

// Freeing a large catalog tree in one go can stall the UI thread in the allocator's clean-up of
// its small-block bins; turning those bins off keeps such frees short. Each worker thread keeps
// one arena of its own and the arenas are limited to about that many, so memory freed by one
// download is found again by the next. Called once by the host, before any thread starts.
void tuneMemoryAllocator();

}  // namespace pemu
