#include "core/platform/cpus/UsableCpus.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace pemu {

namespace {

// The affinity set of this process in the system's byte layout; empty when it cannot be read.
std::vector<std::uint8_t> affinitySet()
{
#if defined(__linux__)
    // The kernel refuses a buffer smaller than its own set (EINVAL); machines with more than
    // 1024 CPUs need a larger one.
    for (std::size_t bytes = sizeof(cpu_set_t); bytes <= (std::size_t(1) << 16); bytes *= 2) {
        std::vector<std::uint8_t> set(bytes);
        if (sched_getaffinity(0, set.size(), reinterpret_cast<cpu_set_t*>(set.data())) == 0)
            return set;
        if (errno != EINVAL)
            break;
    }
#elif defined(_WIN32)
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
        std::vector<std::uint8_t> set(sizeof(process));
        for (std::size_t i = 0; i < set.size(); ++i)
            set[i] = std::uint8_t(process >> (8 * i));
        return set;
    }
#endif
    return {};
}

}  // namespace

unsigned usableCpuCount(std::span<const std::uint8_t> affinity, unsigned machineCount)
{
    unsigned count = 0;
    for (const std::uint8_t byte : affinity)
        count += unsigned(std::popcount(byte));
    return std::max(1u, count > 0 ? count : machineCount);
}

unsigned queryUsableCpuCount()
{
    const std::vector<std::uint8_t> set = affinitySet();
    return usableCpuCount(set, std::thread::hardware_concurrency());
}

unsigned usableCpuCount()
{
    static const unsigned count = queryUsableCpuCount();
    return count;
}

}  // namespace pemu
