/*
 * Counts running print jobs by the lifetimes of their Job objects and emits allEnded() with the
 * number of failures when the last one is destroyed.
 */
#include "core/documents/PrintJobs.h"

#include <utility>

namespace pemu::documents {

PrintJobs& PrintJobs::instance()
{
    static PrintJobs jobs;
    return jobs;
}

PrintJobs::Job::Job()
{
    ++instance().m_running;
}

PrintJobs::Job::Job(Job&& other) noexcept
    : m_counted(std::exchange(other.m_counted, false)), m_failed(other.m_failed)
{
}

PrintJobs::Job::~Job()
{
    if (!m_counted)
        return;
    PrintJobs& jobs = instance();
    if (m_failed)
        ++jobs.m_failed;
    if (--jobs.m_running > 0)
        return;
    // Read and reset before the signal, since a slot may start a new job.
    const int failed = jobs.m_failed;
    jobs.m_failed = 0;
    Q_EMIT jobs.allEnded(failed);
}

}  // namespace pemu::documents
