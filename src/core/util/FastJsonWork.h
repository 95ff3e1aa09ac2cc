#pragma once

// What the fast JSON reader and writer share: when a list is worth several threads, how
// the threads run, and what valid UTF-8 is.
#include "core/platform/cpus/UsableCpus.h"
#include "core/util/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace pemu::fastjson {

// Lists below these sizes are not worth a thread.
constexpr std::size_t kParallelBytes = std::size_t(1) << 20;
constexpr std::size_t kParallelElements = 2048;

inline unsigned workerCount()
{
    // The CPUs the process may use (asked of the system once), at most 8.
    return std::min(usableCpuCount(), 8u);
}

// Runs work(part) for part 0..parts-1 on the shared worker pool and this thread, and rethrows
// the first failure. This thread takes every part no worker has begun, so the call finishes
// even when it runs on a worker itself, every worker is busy, or no worker can be started.
inline void runParts(unsigned parts, const std::function<void(unsigned)>& work)
{
    struct Progress {
        explicit Progress(unsigned parts) : claimed(parts), errors(parts) {}
        std::vector<std::atomic<bool>> claimed;
        std::vector<std::exception_ptr> errors;
        std::mutex mutex;
        std::condition_variable finished;
        unsigned done = 0;
    };
    // Shared with the queued jobs: one that starts after this call returned finds its part claimed.
    const auto progress = std::make_shared<Progress>(parts);
    const auto runPart = [](Progress& state, const std::function<void(unsigned)>& body, unsigned part) {
        if (state.claimed[part].exchange(true))
            return;
        try {
            body(part);
        } catch (...) {
            state.errors[part] = std::current_exception();
        }
        const std::lock_guard lock(state.mutex);
        ++state.done;
        state.finished.notify_all();
    };
    for (unsigned part = 1; part < parts; ++part) {
        // `work` is only used by a job that claims its part, and this call waits for those.
        const bool queued = WorkerPool::shared().tryStart([progress, &work, part, runPart] { runPart(*progress, work, part); });
        if (!queued)
            break;
    }
    for (unsigned part = 0; part < parts; ++part)
        runPart(*progress, work, part);
    {
        std::unique_lock lock(progress->mutex);
        progress->finished.wait(lock, [&] { return progress->done == parts; });
    }
    for (const std::exception_ptr& error : progress->errors) {
        if (error)
            std::rethrow_exception(error);
    }
}

// Length of the UTF-8 sequence at p (RFC 3629: no overlong forms, no surrogates, at most
// U+10FFFF), or 0 when it is not valid.
inline std::size_t utf8SequenceLength(const unsigned char* p, const unsigned char* end)
{
    const unsigned char lead = p[0];
    auto continuation = [&](std::size_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return p + i < end && p[i] >= low && p[i] <= high;
    };
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (lead == 0xE0)
        return continuation(1, 0xA0) && continuation(2) ? 3 : 0;
    if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF)
        return continuation(1) && continuation(2) ? 3 : 0;
    if (lead == 0xED)
        return continuation(1, 0x80, 0x9F) && continuation(2) ? 3 : 0;
    if (lead == 0xF0)
        return continuation(1, 0x90) && continuation(2) && continuation(3) ? 4 : 0;
    if (lead >= 0xF1 && lead <= 0xF3)
        return continuation(1) && continuation(2) && continuation(3) ? 4 : 0;
    if (lead == 0xF4)
        return continuation(1, 0x80, 0x8F) && continuation(2) && continuation(3) ? 4 : 0;
    return 0;
}

}  // namespace pemu::fastjson
