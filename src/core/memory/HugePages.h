#pragma once

#include <cstddef>

namespace pemu {

// Asks the system to back the whole 2 MB pages inside a large buffer, not yet written, with
// huge pages. Each first touch of an ordinary page costs a fault; for a buffer of tens of
// megabytes written at once (a catalog file read, a table built for every product) those
// faults take longer than the work itself, and huge pages need one per 2 MB. Only for buffers
// that are filled whole: a huge page is resident as soon as one of its bytes is. Does nothing
// where the system has no such advice.
void preferHugePages(void* data, std::size_t bytes);

}  // namespace pemu
