#pragma once

#include "PdfInfo.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QThread>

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
    const QString folder = QDir::homePath() + QStringLiteral("/PDF");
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

} // namespace TestPrinter
