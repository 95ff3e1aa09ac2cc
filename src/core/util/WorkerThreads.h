#pragma once

namespace pemu {

// How many threads the shared worker pool keeps at most in a process that may use `usableCpus`
// CPUs (its affinity, see usableCpuCount, not the machine's count). Work split into parts to run
// side by side takes one part per usable CPU.
unsigned workerThreadsFor(unsigned usableCpus);

}  // namespace pemu
