#pragma once

#include "common/TestFiles.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <sys/types.h>

// What the tests of the batch command that run it as a process share: the command itself, a list
// to run it on, the printer's queue and a run without /proc.
namespace BatchRuns {

// A folder of 30 pictures in two classes, listed as a spreadsheet would copy them, with two
// paths that name no file and one file that is not a picture.
struct Fixture {
    QTemporaryDir dir;
    QString list;

    Fixture()
    {
        QStringList lines{QStringLiteral("序号\t图片名全称\t图片类别\t图片说明")};
        for (int i = 0; i < 30; ++i) {
            const bool first = i < 20;
            const QString path = dir.filePath(QStringLiteral("照片 %1.png").arg(i)); // a space inside
            if (i == 7 || i == 8) {
                // named in the list, never written
            } else if (i == 9) {
                QFile corrupt(path);
                corrupt.open(QIODevice::WriteOnly);
                corrupt.write("not a picture at all");
            } else {
                QImage image(400, 300, QImage::Format_RGB32);
                image.fill(first ? Qt::red : Qt::blue);
                image.save(path);
            }
            lines << QStringLiteral("%1\t%2\t%3\t学生%1")
                         .arg(i + 1)
                         .arg(path, first ? QStringLiteral("一班") : QStringLiteral("二班"));
        }
        list = dir.filePath(QStringLiteral("清单.txt"));
        QFile file(list);
        file.open(QIODevice::WriteOnly);
        file.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    }
};

// What a run of the command left: its exit code, its standard error and the files of the output
// folder, by name.
struct Run {
    int exitCode = -1;
    QString err;
    QStringList files;
};

// Runs the command with these arguments, in `workingFolder` when one is given, and waits for it.
inline Run runBatch(const QStringList &arguments, const QString &out,
                    const QString &workingFolder = QString())
{
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    // As cron, ssh and containers start it: without a session's runtime folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUILLMERE_BATCH), arguments);
    process.waitForFinished(120000);
    Run run;
    run.exitCode = process.exitCode();
    run.err = QString::fromUtf8(process.readAllStandardError());
    run.files = QDir(out).entryList(QDir::Files, QDir::Name);
    return run;
}

// Waits until strace, started with `-o trace` and an injected SIGSTOP, says the batch command it
// runs has stopped (the event is strace's line in its trace, looked for until the process ends or
// a minute has passed); gives the stopped process, 0 when it never stopped.
inline pid_t stoppedUnderStrace(const QString &trace, const QProcess &process)
{
    const QRegularExpression line(QStringLiteral("^(\\d+)\\s+--- stopped by SIGSTOP"),
                                  QRegularExpression::MultilineOption);
    for (int i = 0; i < 3000 && process.state() == QProcess::Running; ++i) {
        QFile log(trace);
        if (log.open(QIODevice::ReadOnly))
            if (const QRegularExpressionMatch stopped = line.match(QString::fromUtf8(log.readAll()));
                stopped.hasMatch())
                return pid_t(stopped.captured(1).toInt());
        QThread::msleep(20);
    }
    return 0;
}

// The jobs not yet completed at the printer once it has had 10 s to finish them, as lpstat lists
// them; "" when none.
inline QString jobsWaitingAt(const QString &printer)
{
    QString waiting;
    for (int i = 0; i < 50; ++i) {
        QProcess lpstat;
        lpstat.start(QStringLiteral("lpstat"),
                     {QStringLiteral("-W"), QStringLiteral("not-completed"), QStringLiteral("-o"), printer});
        lpstat.waitForFinished(10000);
        waiting = QString::fromUtf8(lpstat.readAllStandardOutput()).trimmed();
        if (waiting.isEmpty())
            break;
        QThread::msleep(200);
    }
    return waiting;
}

// The batch command as an ordinary user runs it where no /proc is mounted (a chroot, some
// containers): in a mount namespace of its own, /proc taken away, as the user nobody. Its
// arguments follow. Needs root; the folders it uses must be open to everyone.
inline QStringList withoutProc()
{
    return {QStringLiteral("unshare"),
            QStringLiteral("--mount"),
            QStringLiteral("--propagation"),
            QStringLiteral("private"),
            QStringLiteral("bash"),
            QStringLiteral("-c"),
            QStringLiteral(
                "umount -l /proc && exec setpriv --reuid=65534 --regid=65534 --clear-groups \"$0\" \"$@\""),
            QStringLiteral(QUILLMERE_BATCH)};
}

// The folders open to every user, as the runs of withoutProc() need them.
inline bool openToEveryone(const QStringList &folders)
{
    for (const QString &folder : folders)
        if (!QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)))
            return false;
    return true;
}

// Colours alike but for what encoding and scaling change.
inline bool near(QColor a, QColor b)
{
    return TestFiles::near(a, b, 39);
}

} // namespace BatchRuns
