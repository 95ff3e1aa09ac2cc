#pragma once

#include <QObject>

namespace pemu::documents {

// The print jobs of the process that have started and not ended yet. The window's close waits
// for them: a printout cut off by the end of the program is lost without a word, and its PDF,
// still being made on a worker, would outlive the application's fonts. UI thread only.
class PrintJobs : public QObject {
    Q_OBJECT
public:
    static PrintJobs& instance();

    int running() const { return m_running; }

    // Counts one job from the moment it is made for as long as it lives; fail() before it goes
    // when the job did not complete. It is made at the press and moved along with the work
    // (the document made on a worker, the print service), so that no close slips in between;
    // a moved-from job counts nothing.
    class Job {
    public:
        Job();
        Job(Job&& other) noexcept;
        ~Job();
        Job(const Job&) = delete;
        Job& operator=(const Job&) = delete;
        Job& operator=(Job&&) = delete;
        void fail() { m_failed = true; }

    private:
        bool m_counted = true;
        bool m_failed = false;
    };

Q_SIGNALS:
    // The last running job has ended; `failed` of the jobs that ran since none was running did
    // not complete (their callers have said why).
    void allEnded(int failed);

private:
    PrintJobs() = default;

    int m_running = 0;
    int m_failed = 0;
};

}  // namespace pemu::documents
