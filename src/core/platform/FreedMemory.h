#pragma once

namespace pemu {

// Hands memory that a large freed tree left in the allocator back to the system, so the
// process shrinks again after a catalog download or write. Blocks for a few milliseconds:
// call it on a worker, after the tree is gone. Does nothing where the allocator cannot.
void returnFreedMemory();

}  // namespace pemu
