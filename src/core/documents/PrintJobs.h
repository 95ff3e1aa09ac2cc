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

    // Counts one job for as long as it lives; fail() before it goes when the job did not complete.
    class Job {
    public:
        Job();
        ~Job();
        Job(const Job&) = delete;
        Job& operator=(const Job&) = delete;
        void fail() { m_failed = true; }

    private:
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
