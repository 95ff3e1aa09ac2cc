#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace pemu {

namespace detail {

// The result or the exception of a body run on a worker, handed back to the awaiting coroutine.
// (Qt's futures would wrap a foreign exception type into QUnhandledException.)
template <typename T>
struct WorkOutcome {
    std::optional<T> value;
    std::exception_ptr error;

    void capture(const std::function<T()>& body)
    {
        try {
            value.emplace(body());
        } catch (...) {
            error = std::current_exception();
        }
    }
    T take()
    {
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
};

template <>
struct WorkOutcome<void> {
    std::exception_ptr error;

    void capture(const std::function<void()>& body)
    {
        try {
            body();
        } catch (...) {
            error = std::current_exception();
        }
    }
    void take()
    {
        if (error)
            std::rethrow_exception(error);
    }
};

}  // namespace detail

// Test seam: return true to make the start of a worker thread fail, as it does when the system
// has no threads or memory left (std::thread raises std::system_error then).
using ThreadStartFault = std::function<bool()>;

// The one pool of worker threads for file, JSON and other work off the UI thread. Its threads
// are started when work needs them and then live for the whole process: short-lived threads
// would each leave a malloc arena behind, holding freed memory.
//
// When no worker can be started the work runs on the calling thread instead: slower, never a
// std::terminate or an escaping std::system_error.
class WorkerPool {
public:
    static WorkerPool& shared();

    // Queues `job` for a worker. False, with the job not taken, when no worker thread runs and
    // none can be started.
    bool tryStart(std::function<void()> job);

    // Queues `job` for a worker, or runs it here at once when tryStart cannot.
    void start(std::function<void()> job);

    // Runs `body` on a worker (or here, see start); its result or exception, with its own type,
    // reaches the awaiting coroutine. With GCC 12, build the body in a named variable first.
    template <typename T>
    static QCoro::Task<T> run(std::function<T()> body)
    {
        auto outcome = std::make_shared<detail::WorkOutcome<T>>();
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        QFuture<void> done = promise->future();
        shared().start([outcome, promise, body = std::move(body)] {
            outcome->capture(body);
            promise->finish();
        });
        co_await done;
        co_return outcome->take();
    }

    // Runs `body` on a worker (or here, see start) and hands its result or exception to the
    // future, for callers that continue with QFuture::then rather than a coroutine.
    template <typename T>
    static QFuture<T> submit(std::function<T()> body)
    {
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        QFuture<T> future = promise->future();
        shared().start([promise, body = std::move(body)] {
            try {
                promise->addResult(body());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    // Calls body(0) to body(count - 1) spread over the workers, the calling thread taking part,
    // and returns when every call has ended; the first exception is then rethrown. Safe to call
    // from a worker: a part no worker picks up is done by the caller. It takes no thread of
    // Qt's global pool, which Qt's own painting waits for.
    static void forEachIndex(std::size_t count, const std::function<void(std::size_t)>& body);

    // Blocks until no job is queued or running (the end of the program waits for writes).
    void waitForIdle();

    unsigned threadCount() const;
    unsigned maxThreadCount() const { return m_maxThreads; }

    static void setThreadStartFaultForTesting(ThreadStartFault fault);

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

private:
    explicit WorkerPool(unsigned maxThreads);
    ~WorkerPool() = default;  // never destroyed: the threads live as long as the process

    // Queues the job; gives it back when no thread can run it.
    std::function<void()> offer(std::function<void()> job);
    bool startThreadLocked();
    void work();

    const unsigned m_maxThreads;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    unsigned m_threads = 0;
    unsigned m_waiting = 0;  // threads waiting for a job
    unsigned m_running = 0;  // jobs running now
};

}  // namespace pemu
