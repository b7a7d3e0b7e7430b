/*
 * Turns a run's callbacks into status text and a received stop signal into the answer that ends
 * the run. The callbacks store the latest counters, and show() writes whatever is stored at that
 * moment. Waiting reasons bypass show(), so they appear even when progress is quiet.
 */
#include "batch/ProgressReport.h"

#include "core/StopSignals.h"

#include <QTextStream>

#include <poll.h>

void ProgressReport::cardDrawn(int drawn)
{
    m_drawn = drawn;
    if (m_oneLine)
        show(QStringLiteral("\r"));
}

bool ProgressReport::pageFinished(int page)
{
    m_page = page;
    show(m_oneLine ? QStringLiteral("\r") : QString());
    if (!m_oneLine && !m_quiet)
        m_err << '\n';
    m_err.flush();
    return StopSignals::received() == 0;
}

bool ProgressReport::cancelRequested()
{
    return StopSignals::received() != 0;
}

void ProgressReport::waitingForPrinter(const QString &reason)
{
    if (m_oneLine && !m_quiet)
        m_err << '\n';
    m_err << reason << '\n';
    m_err.flush();
}

void ProgressReport::pause(int milliseconds)
{
    pollfd signal{StopSignals::descriptor(), POLLIN, 0};
    // A signal that came earlier skips the sleep altogether. With a negative descriptor poll()
    // gets no entries and simply sleeps for the time given.
    if (!cancelRequested())
        ::poll(&signal, signal.fd >= 0 ? 1 : 0, milliseconds);
}

void ProgressReport::finish()
{
    if (m_oneLine && !m_quiet)
        m_err << '\n';
}

void ProgressReport::show(const QString &prefix)
{
    if (m_quiet)
        return;
    m_err << prefix
          << QStringLiteral("作业 %1/%2，第 %3 页，卡片 %4/%5   ")
                 .arg(m_job)
                 .arg(m_jobs)
                 .arg(m_page + (m_drawn < m_cards ? 1 : 0))
                 .arg(m_drawn)
                 .arg(m_cards);
    m_err.flush();
}
