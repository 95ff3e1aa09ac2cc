#include "core/util/WorkerPool.h"

#include "core/platform/cpus/UsableCpus.h"
#include "core/util/WorkerThreads.h"

#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <system_error>
#include <thread>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace pemu {

namespace {

// Workers yield to the UI thread when the cores are busy: a catalog parsed on every core must
// not make the window stutter. Linux keeps a nice value per thread.
void lowerThisThreadsPriority()
{
#if defined(Q_OS_LINUX)
    const pid_t thread = gettid();
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    if (errno == 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(thread), std::min(current + 5, 19));
#endif
}

std::mutex faultMutex;
ThreadStartFault threadStartFault;

bool threadStartFails()
{
    const std::lock_guard lock(faultMutex);
    return threadStartFault && threadStartFault();
}

}  // namespace

WorkerPool& WorkerPool::shared()
{
    // Never destroyed: a static destructor would have to stop threads that may still be busy
    // at exit. DeviceFiles waits for its writes itself.
    static WorkerPool* const pool = new WorkerPool(workerThreadsFor(usableCpuCount()));
    return *pool;
}

unsigned workerThreadsFor(unsigned usableCpus)
{
    // Jobs that wait (a file queue's next step, a part taken over by its caller) hold a thread
    // without using a CPU: on a small machine a few threads more than CPUs keeps such waits from
    // idling the pool.
    return std::max(4u, usableCpus);
}

WorkerPool::WorkerPool(unsigned maxThreads) : m_maxThreads(std::max(1u, maxThreads)) {}

bool WorkerPool::startThreadLocked()
{
    try {
        if (threadStartFails())
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        std::thread([this] { work(); }).detach();
        ++m_threads;
        return true;
    } catch (const std::system_error& error) {
        qWarning("Could not start a worker thread (%s); the work runs on fewer threads", error.what());
        return false;
    }
}

std::function<void()> WorkerPool::offer(std::function<void()> job)
{
    std::unique_lock lock(m_mutex);
    m_jobs.push_back(std::move(job));
    // Every waiting thread may already be claimed by the jobs queued before this one.
    if (m_waiting < m_jobs.size() && m_threads < m_maxThreads && !startThreadLocked() && m_threads == 0) {
        std::function<void()> notTaken = std::move(m_jobs.back());
        m_jobs.pop_back();
        return notTaken;
    }
    lock.unlock();
    m_wake.notify_one();
    return {};
}

namespace {

// One forEachIndex call, shared with the helpers it queued: a helper that starts after the
// call has returned finds no index left and leaves without calling the body.
struct IndexRun {
    std::function<void(std::size_t)> body;
    std::size_t count = 0;
    std::atomic<std::size_t> next = 0;
    std::mutex mutex;
    std::condition_variable allDone;
    std::size_t finished = 0;
    std::exception_ptr error;

    void work()
    {
        for (std::size_t index = next++; index < count; index = next++) {
            std::exception_ptr failure;
            try {
                body(index);
            } catch (...) {
                failure = std::current_exception();
            }
            const std::lock_guard lock(mutex);
            if (failure && !error)
                error = failure;
            if (++finished == count)
                allDone.notify_all();
        }
    }
};

}  // namespace

void WorkerPool::forEachIndex(std::size_t count, const std::function<void(std::size_t)>& body)
{
    if (count == 0)
        return;
    auto run = std::make_shared<IndexRun>();
    run->body = body;
    run->count = count;
    // One part per CPU the process may use: more would only take turns with the UI thread.
    const std::size_t helpers = std::min<std::size_t>({count, shared().maxThreadCount(), usableCpuCount()}) - 1;
    for (std::size_t i = 0; i < helpers; ++i) {
        if (!shared().tryStart([run] { run->work(); }))
            break;
    }
    run->work();
    std::unique_lock lock(run->mutex);
    run->allDone.wait(lock, [&] { return run->finished == count; });
    if (run->error)
        std::rethrow_exception(run->error);
}

bool WorkerPool::tryStart(std::function<void()> job)
{
    return !offer(std::move(job));
}

void WorkerPool::start(std::function<void()> job)
{
    if (std::function<void()> notTaken = offer(std::move(job)))
        notTaken();
}

void WorkerPool::waitForIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && m_running == 0; });
}

unsigned WorkerPool::threadCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_threads;
}

void WorkerPool::work()
{
    lowerThisThreadsPriority();
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_waiting;
        m_wake.wait(lock, [this] { return !m_jobs.empty(); });
        --m_waiting;
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        ++m_running;
        lock.unlock();
        try {
            job();
        } catch (const std::exception& error) {
            qWarning("A worker job failed: %s", error.what());
        } catch (...) {
            qWarning("A worker job failed");
        }
        job = nullptr;  // its captures are released before the pool counts it done
        lock.lock();
        --m_running;
        if (m_jobs.empty() && m_running == 0)
            m_idle.notify_all();
    }
}

void WorkerPool::setThreadStartFaultForTesting(ThreadStartFault fault)
{
    const std::lock_guard lock(faultMutex);
    threadStartFault = std::move(fault);
}

}  // namespace pemu
