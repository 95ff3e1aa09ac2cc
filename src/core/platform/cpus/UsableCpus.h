#pragma once

#include <cstdint>
#include <span>

namespace pemu {

// How many CPUs this process may run on: the CPUs of its affinity (a process started with
// `taskset -c 0-3` on an 8-core machine may use 4), else the machine's count; at least 1.
// Asked of the system once; every pool and every split of work into parallel parts sizes
// itself from this one count, so that workers never outnumber the CPUs and crowd out the UI
// thread's paints.
unsigned usableCpuCount();

// The system's answer now, not the count kept from the first question.
unsigned queryUsableCpuCount();

// The count for an affinity set given as the system keeps it (bit n % 8 of byte n / 8 stands
// for CPU n): the CPUs in the set, or `machineCount` when the set is empty (the system could not
// say); at least 1.
unsigned usableCpuCount(std::span<const std::uint8_t> affinity, unsigned machineCount);

}  // namespace pemu
