#pragma once

#include "PdfInfo.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QString>
#include <QStringList>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

// The private CUPS server that ./test starts: its PDF queue's name ("" when there is none), and
// what it made of the jobs sent to it.
namespace TestPrinter {

inline QString name()
{
    return qEnvironmentVariable("QUILLMERE_TEST_PRINTER");
}

// The server's page log, a line per finished job: "printer user job [date] total sheets - host
// title media sides". It counts the copies and keeps the document's name as it was sent.
inline QStringList pageLog()
{
    QFile log(QFileInfo(qEnvironmentVariable("CUPS_SERVER")).path() + QStringLiteral("/log/page_log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Waits until the page log has at least `lines` lines (jobs finish a moment after they are sent).
inline QStringList waitForPageLog(qsizetype lines)
{
    QElapsedTimer waited;
    waited.start();
    QStringList log = pageLog();
    while (log.size() < lines && waited.elapsed() < 30000) {
        QThread::msleep(200);
        log = pageLog();
    }
    return log;
}

struct Printed {
    QString pdf;     // the PDF the queue wrote in ~/PDF
    QString logLine; // the job's page-log line
};

// What the queue made of one CUPS job sent at `sent` or later. Job numbers start afresh with every
// server, so ~/PDF may hold older files with the same number.
inline Printed waitForJob(int printerJob, const QDateTime &sent)
{
    Printed result;
    // The queue's own rule: the home folder the password database gives the job's user, whatever
    // HOME the tests run with.
    const passwd *user = ::getpwuid(::getuid());
    const QString folder = QFile::decodeName(user ? user->pw_dir : "") + QStringLiteral("/PDF");
    const QString suffix = QStringLiteral("job_%1.pdf").arg(printerJob);
    const QString logKey = QStringLiteral(" %1 [").arg(printerJob);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000 && (result.pdf.isEmpty() || result.logLine.isEmpty())) {
        for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
            if (file.fileName().endsWith(suffix) && file.lastModified() >= sent
                && PdfInfo::of(file.filePath()).pages > 0)
                result.pdf = file.filePath();
        for (const QString &line : pageLog())
            if (line.contains(logKey))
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
    explicit Server(int maxJobs, int maxJobsPerUser = 0) : m_folder(QStringLiteral("/tmp/quillmere-server-XXXXXX"))
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUILLMERE_TEST_PRINTER_MAX_JOBS"), QString::number(maxJobs));
        environment.insert(QStringLiteral("QUILLMERE_TEST_PRINTER_MAX_JOBS_PER_USER"), QString::number(maxJobsPerUser));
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
    // Its page log's lines once `lines` are there, or after 20 s.
    QStringList waitForPageLog(qsizetype lines) const
    {
        QStringList log;
        for (int i = 0; i < 100; ++i) {
            QFile file(m_folder.filePath(QStringLiteral("log/page_log")));
            log = file.open(QIODevice::ReadOnly)
                ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                : QStringList();
            if (log.size() >= lines)
                break;
            QThread::msleep(200);
        }
        return log;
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
