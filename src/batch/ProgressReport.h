#pragma once

#include "render/RunObserver.h"

#include <QString>

class QTextStream;

// The batch command's progress on standard error (unless quiet): the job, the page and the cards
// drawn, on one line that is written over where standard error is a terminal, a line a page
// otherwise. It ends a run when a stop signal arrives: at the next page, or while a document
// waits for its printer or is being sent.
class ProgressReport : public PrintRunObserver {
public:
    ProgressReport(QTextStream &err, bool oneLine, bool quiet, int jobs, int waitSeconds)
        : m_err(err)
        , m_oneLine(oneLine)
        , m_quiet(quiet)
        , m_jobs(jobs)
        , m_waitSeconds(waitSeconds)
    {}

    void startJob(int job) { m_job = job; }
    void runStarted(int cards) override { m_cards = cards; }
    void cardDrawn(int drawn) override;
    bool pageFinished(int page) override;
    bool cancelRequested() override;
    void waitingForPrinter(const QString &reason) override;
    // Sleeps, woken at once by a stop signal.
    void pause(int milliseconds) override;
    int queueWaitLimit() const override { return m_waitSeconds; }
    // Ends the line written over, after the run.
    void finish();

private:
    void show(const QString &prefix);

    QTextStream &m_err;
    bool m_oneLine;
    bool m_quiet;
    int m_jobs;
    int m_waitSeconds;
    int m_job = 0;
    int m_page = 0;
    int m_cards = 0;
    int m_drawn = 0;
};
