#pragma once

#include "PdfInfo.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

// The private CUPS server that ./test starts: its PDF queue's name ("" when there is none), and
// what it made of the jobs sent to it.
namespace TestPrinter {

inline QString name()
{
    return qEnvironmentVariable("QUILLMERE_TEST_PRINTER");
}

// The page log of the server whose folder is `server` (scripts/test-printer's DIR), a line per
// finished job: "printer user job [date] total sheets - host title media sides". It counts the
// copies and keeps the document's name as it was sent.
inline QStringList pageLogOf(const QString &server)
{
    QFile log(server + QStringLiteral("/log/page_log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The folder of the server ./test started.
inline QString serverFolder()
{
    return QFileInfo(qEnvironmentVariable("CUPS_SERVER")).path();
}

inline QStringList pageLog()
{
    return pageLogOf(serverFolder());
}

// Whether a page-log line is that of the document named `title`.
inline bool isDocument(const QString &line, const QString &title)
{
    return line.contains(QLatin1Char(' ') + title + QLatin1Char(' '));
}

// The page log of `server` once `done` holds of it (jobs finish a moment after they are sent), or
// as it is after 30 s.
inline QStringList waitForPageLogOf(const QString &server,
                                    const std::function<bool(const QStringList &)> &done)
{
    QElapsedTimer waited;
    waited.start();
    QStringList log = pageLogOf(server);
    while (!done(log) && waited.elapsed() < 30000) {
        QThread::msleep(200);
        log = pageLogOf(server);
    }
    return log;
}

// Waits until the page log has at least `lines` lines.
inline QStringList waitForPageLog(qsizetype lines)
{
    return waitForPageLogOf(serverFolder(), [lines](const QStringList &log) { return log.size() >= lines; });
}

// A marker: a document of one empty page, sent to a queue after the documents a test looks at.
// A queue prints its jobs in the order they came, so once the marker has come out, every
// document sent before it has come out too (or never will): what is missing then was never sent.
// Each marker has a title of its own.
inline QString markerTitle()
{
    return QStringLiteral("marker-%1").arg(QRandomGenerator::global()->generate());
}

// Sends the marker `title` to the queue `queue` of the server that `environment` names
// (CUPS_SERVER): true when the queue took it. A queue that holds as many jobs as it keeps (a
// server's MaxJobs) is asked again until it has room, for at most 30 s.
inline bool sendMarker(const QString &queue, const QString &title,
                       QProcessEnvironment environment = QProcessEnvironment::systemEnvironment())
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("marker.pdf"));
    {
        QPdfWriter writer(file);
        writer.setTitle(title);
        QPainter page(&writer);
    }
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C")); // CUPS's refusal in its own words
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QProcess lp;
        lp.setProcessEnvironment(environment);
        lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), queue, QStringLiteral("-t"), title, file});
        if (!lp.waitForFinished(30000) || lp.exitStatus() != QProcess::NormalExit)
            return false;
        if (lp.exitCode() == 0)
            return true;
        if (!lp.readAllStandardError().contains("Too many active jobs") || waited.elapsed() > 30000)
            return false;
        QThread::msleep(200);
    }
}

// The page log of ./test's server once the document named `title` has come out, or after 30 s.
inline QStringList waitForDocument(const QString &title)
{
    return waitForPageLogOf(serverFolder(), [&](const QStringList &log) {
        return std::any_of(log.begin(), log.end(),
                           [&](const QString &line) { return isDocument(line, title); });
    });
}

// How the PDF queue (cups-pdf) begins the name of the file of a document titled `title` (a title
// without "(", ")", "\" or "."): it takes the title from the PostScript it receives, where it is
// written "(…)" with each byte beyond ASCII as a backslash and three octal digits, makes every
// ASCII character but letters, digits, "-", "+" and "." a "_", drops the "_" at the start and
// keeps 64 characters; then comes "-job_N.pdf". A short title is followed by what the PostScript
// line held after it (at least the ")"), so only the start is known.
inline QString pdfFileNameStart(const QString &title)
{
    QString written = QStringLiteral("(");
    for (const char byte : title.toUtf8()) {
        const auto code = static_cast<unsigned char>(byte);
        if (code >= 0x80 || code < 0x20)
            written += QStringLiteral("\\%1").arg(code, 3, 8, QLatin1Char('0'));
        else
            written += QLatin1Char(byte);
    }
    QString start;
    for (const QChar c : written)
        start += c.isLetterOrNumber() || c == u'-' || c == u'+' || c == u'.' ? c : QChar(u'_');
    while (start.startsWith(u'_'))
        start.remove(0, 1);
    return start.left(64);
}

// Whether `file` is the name the PDF queue gives the file of job `job` titled `title`.
inline bool isPdfFileOf(const QString &file, const QString &title, int job)
{
    const QString end = QStringLiteral("-job_%1.pdf").arg(job);
    const QString start = pdfFileNameStart(title);
    return file.startsWith(start) && file.endsWith(end) && file.size() - end.size() >= start.size()
        && file.size() - end.size() <= 64;
}

struct Printed {
    QString pdf;     // the PDF the queue wrote in ~/PDF
    QString logLine; // the job's page-log line
};

// What the queue made of CUPS job `printerJob`, the document named `title`, sent at `sent` or
// later. Every server on the machine writes into the same ~/PDF, and job numbers start afresh with
// each: the file is known by its name, made of the title and the number, and by its time.
inline Printed waitForJob(int printerJob, const QString &title, const QDateTime &sent)
{
    Printed result;
    // The queue's own rule: the home folder the password database gives the job's user, whatever
    // HOME the tests run with.
    const passwd *user = ::getpwuid(::getuid());
    const QString folder = QFile::decodeName(user ? user->pw_dir : "") + QStringLiteral("/PDF");
    const QString logKey = QStringLiteral(" %1 [").arg(printerJob);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000 && (result.pdf.isEmpty() || result.logLine.isEmpty())) {
        for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
            if (isPdfFileOf(file.fileName(), title, printerJob) && file.lastModified() >= sent
                && PdfInfo::of(file.filePath()).pages > 0)
                result.pdf = file.filePath();
        for (const QString &line : pageLog())
            if (line.contains(logKey) && isDocument(line, title))
                result.logLine = line;
        if (result.pdf.isEmpty() || result.logLine.isEmpty())
            QThread::msleep(200);
    }
    return result;
}

// A second private server of its own, for a test that changes what the server does (fills its
// queue, pauses it): started from scripts/test-printer, stopped when it goes. Its one queue is
// "PDF"; maxJobs is CUPS's MaxJobs, maxJobsPerUser its MaxJobsPerUser (0: no limit).
class Server {
public:
    explicit Server(int maxJobs, int maxJobsPerUser = 0)
        : m_folder(QStringLiteral("/tmp/quillmere-server-XXXXXX"))
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUILLMERE_TEST_PRINTER_MAX_JOBS"), QString::number(maxJobs));
        environment.insert(QStringLiteral("QUILLMERE_TEST_PRINTER_MAX_JOBS_PER_USER"),
                           QString::number(maxJobsPerUser));
        QProcess start;
        start.setProcessEnvironment(environment);
        start.start(script(), {QStringLiteral("start"), m_folder.path()});
        m_running = start.waitForFinished(60000) && start.exitCode() == 0;
    }
    ~Server() { stop(); }

    // The server ends, as a print service stopped by its administrator; its socket goes with it.
    void stop()
    {
        if (m_running)
            QProcess::execute(script(), {QStringLiteral("stop"), m_folder.path()});
        m_running = false;
    }

    bool running() const { return m_running; }
    QString socket() const { return m_folder.filePath(QStringLiteral("cups.sock")); }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CUPS_SERVER"), socket());
        return environment;
    }
    // cupsdisable / cupsenable on its queue.
    bool pause() { return admin(QStringLiteral("cupsdisable")); }
    bool resume() { return admin(QStringLiteral("cupsenable")); }
    QString folder() const { return m_folder.path(); }
    // Its page log's lines once `lines` are there, or after 30 s.
    QStringList waitForPageLog(qsizetype lines) const
    {
        return waitForPageLogOf(folder(), [lines](const QStringList &log) { return log.size() >= lines; });
    }

private:
    static QString script() { return QStringLiteral(QUILLMERE_SOURCE_DIR "/scripts/test-printer"); }
    bool admin(const QString &command)
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(QStringLiteral("/usr/sbin/") + command, {QStringLiteral("PDF")});
        return tool.waitForFinished(30000) && tool.exitCode() == 0;
    }

    QTemporaryDir m_folder;
    bool m_running = false;
};

} // namespace TestPrinter
