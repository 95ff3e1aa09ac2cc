#include "core/documents/PrintJobs.h"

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

PrintJobs::Job::~Job()
{
    PrintJobs& jobs = instance();
    if (m_failed)
        ++jobs.m_failed;
    if (--jobs.m_running > 0)
        return;
    const int failed = jobs.m_failed;
    jobs.m_failed = 0;
    Q_EMIT jobs.allEnded(failed);
}

}  // namespace pemu::documents
