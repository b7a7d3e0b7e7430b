/*
 * Checks that output is first written to a file with no name or a hidden temporary one, and gets
 * its real name only through place, which takes the next free name, or replace, which puts it over
 * an existing file. Most tests run once for each of the two ways of naming, inside temporary
 * folders whose whole contents are then compared. Two tests lower the size limit for files of the
 * whole process to make writes fail, and must put it back before other tests run.
 */
#include "output/files/OutputFile.h"

#include "common/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <csignal>

namespace {

// Candidates count from 1: page.pdf, then page_2.pdf, page_3.pdf and so on. The folder is captured
// by copy because the rule outlives this call.
OutputFile::NameRule pages(const QString &folder)
{
    return [folder](int n) {
        return n <= 1 ? folder + QStringLiteral("/page.pdf") : folder + QStringLiteral("/page_%1.pdf").arg(n);
    };
}

// A file that cannot be opened reads as empty, so comparing with expected text that is not empty
// also fails when the file is missing.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden is needed to see a leftover temporary file, and System to list a link whose target does
// not exist. Sorting by name gives the comparisons a fixed order.
QStringList everythingIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Both kinds of file system: with files that have no name (ext4, tmpfs) and without (FUSE, FAT);
// each case given on both.
void bothKinds()
{
    QTest::addColumn<bool>("unnamed");
    QTest::newRow("unnamed files") << true;
    QTest::newRow("hidden temporary name") << false;
}

// Values must be streamed in the order the columns were added, the flag before the case. Four
// cases make eight rows, each with its own name.
void bothKinds(std::initializer_list<const char *> cases)
{
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<QString>("what");
    for (const bool unnamed : {true, false})
        for (const char *what : cases)
            QTest::addRow("%s, %s", what, unnamed ? "unnamed" : "temporary name")
                << unnamed << QString::fromLatin1(what);
}

OutputFile::Naming namingOf(bool unnamed)
{
    return unnamed ? OutputFile::Naming::Unnamed : OutputFile::Naming::HiddenName;
}

} // namespace

class OutputFileTest : public QObject {
    Q_OBJECT
private slots:
    // Whatever stands at a name (a file, a folder, a link to a file, a link to nothing) is left
    // as it was and the file takes the next name; nothing is written through a link.
    void takenNamesAreSkipped_data() { bothKinds({"file", "folder", "link", "dangling link"}); }
    void takenNamesAreSkipped()
    {
        QFETCH(bool, unnamed);
        QFETCH(QString, what);
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString folder = dir.path();
        const QString first = pages(folder)(1);
        const QString target = elsewhere.filePath(QStringLiteral("outside.pdf"));
        if (what == QLatin1String("file")) {
            // The file object closes at the end of this block, so its text is on disk before the
            // new file is placed.
            QFile old(first);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        } else if (what == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(first));
        } else {
            // Only the plain link gets a target; for the dangling one the link below points at a
            // path that does not exist.
            if (what == QLatin1String("link")) {
                QFile outside(target);
                QVERIFY(outside.open(QIODevice::WriteOnly));
                outside.write("outside");
            }
            QVERIFY(QFile::link(target, first));
        }
        // A dangling link has to count as taken too. QFileInfo::exists follows links and would
        // call that name free, giving 1 here.
        QCOMPARE(firstFreeCandidate(pages(folder)), 2);

        OutputFile file(folder, namingOf(unnamed));
        QVERIFY(file.isOpen());
        file.device().write("new page");
        // No starting number is passed, so place has to step over the taken page.pdf by itself.
        const std::optional<QString> placed = file.place(pages(folder));
        QCOMPARE(placed.value_or(QString()), pages(folder)(2));
        QCOMPARE(contentOf(pages(folder)(2)), QByteArray("new page"));
        if (what == QLatin1String("file"))
            QCOMPARE(contentOf(first), QByteArray("old"));
        if (what == QLatin1String("link"))
            QCOMPARE(contentOf(target), QByteArray("outside"));
        if (what == QLatin1String("dangling link"))
            QVERIFY(!QFileInfo::exists(target));
        if (what.contains(QLatin1String("link")))
            QCOMPARE(QFileInfo(first).symLinkTarget(), target);
        // Exactly two entries: once the file is placed, its temporary name must be gone as well.
        QCOMPARE(everythingIn(folder),
                 (QStringList{QStringLiteral("page.pdf"), QStringLiteral("page_2.pdf")}));
    }

    // Two runs chose the same free name; the second to finish takes the next one.
    void nameTakenMeanwhile_data() { bothKinds(); }
    void nameTakenMeanwhile()
    {
        QFETCH(bool, unnamed);
        QTemporaryDir dir;
        const auto rule = pages(dir.path());
        // Both files start from this number, 1, found before either is placed. Finding a name does
        // not reserve it, so place must notice that it has been taken since and move on to 2.
        const int chosen = firstFreeCandidate(rule);
        OutputFile mine(dir.path(), namingOf(unnamed));
        OutputFile theirs(dir.path(), namingOf(unnamed));
        mine.device().write("mine");
        theirs.device().write("theirs");
        QCOMPARE(theirs.place(rule, chosen).value_or(QString()), rule(1));
        QCOMPARE(mine.place(rule, chosen).value_or(QString()), rule(2));
        QCOMPARE(contentOf(rule(1)), QByteArray("theirs"));
        QCOMPARE(contentOf(rule(2)), QByteArray("mine"));
    }

    // A file not put in place leaves nothing behind, named or hidden.
    void discardedFilesLeaveNothing_data() { bothKinds(); }
    void discardedFilesLeaveNothing()
    {
        QFETCH(bool, unnamed);
        QTemporaryDir dir;
        {
            // One file is dropped by an explicit discard and the other only by its destructor at
            // the end of this block, so both ways out are covered before the folder is listed.
            OutputFile dropped(dir.path(), namingOf(unnamed));
            dropped.device().write(QByteArray(1 << 20, 'x'));
            OutputFile destroyed(dir.path(), namingOf(unnamed));
            destroyed.device().write("half a page");
            dropped.discard();
        }
        QCOMPARE(everythingIn(dir.path()), QStringList());
    }

    // Every write is checked to its end: a file that could not be written whole is reported with
    // the reason and never put in place.
    void incompleteFilesAreNotPlaced_data() { bothKinds(); }
    void incompleteFilesAreNotPlaced()
    {
        QFETCH(bool, unnamed);
        QTemporaryDir dir;
        rlimit before;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        // A guard is used because a failing QVERIFY or QCOMPARE returns from the function at once,
        // and the limit and signal setting belong to the whole process.
        const auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, SIG_DFL);
        });
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with an error that can be reported.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        // Only the soft limit is lowered, so it can be raised again without privileges. It allows
        // 102400 bytes, while the loop below writes 20 × 65536 = 1310720.
        small.rlim_cur = 100 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);

        OutputFile file(dir.path(), namingOf(unnamed));
        QVERIFY(file.isOpen());
        // The results of the writes are ignored on purpose: place must find the failure by itself.
        for (int i = 0; i < 20; ++i)
            file.device().write(QByteArray(64 * 1024, 'p'));
        QVERIFY(!file.place(pages(dir.path())));
        QVERIFY2(file.error().contains(QStringLiteral("文件超出了允许的大小")), qPrintable(file.error()));
        // The file object is still alive here, so a failed place must already have removed any
        // hidden name.
        QCOMPARE(everythingIn(dir.path()), QStringList());
    }

    // A file put in place of another replaces it only once it is complete, keeping the old one's
    // permissions; the old one stays as it was when the new one could not be written whole, and
    // a link or a folder at the name is refused, nothing written through it.
    void replacing_data() { bothKinds({"whole", "too large", "link", "folder"}); }
    void replacing()
    {
        QFETCH(bool, unnamed);
        QFETCH(QString, what);
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString job = dir.filePath(QStringLiteral("毕业照.qmjob"));
        const QString outside = elsewhere.filePath(QStringLiteral("outside.qmjob"));
        // In the link case the old contents lie in the other folder and the job's name is only a
        // link to them. In the folder case this file is removed again and a directory takes its
        // name.
        QFile old(what == QLatin1String("link") ? outside : job);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(8000, 'o'));
        old.close();
        QVERIFY(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        if (what == QLatin1String("link"))
            QVERIFY(QFile::link(outside, job));
        if (what == QLatin1String("folder")) {
            QVERIFY(QFile::remove(job));
            QVERIFY(QDir().mkdir(job));
        }

        rlimit before;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        // Runs once by hand right after replace, so that the checks work under the normal limit,
        // and again from the guard, which also covers an early return. The second run sets the
        // same values.
        const auto restore = [&] {
            setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, SIG_DFL);
        };
        const auto restored = qScopeGuard(restore);
        if (what == QLatin1String("too large")) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = before;
            // 4096 bytes is less than the 12000 to be written, so the new file cannot be
            // completed. The old 8000 bytes were written before the limit was lowered.
            small.rlim_cur = 4096;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        OutputFile file(dir.path(), namingOf(unnamed));
        QVERIFY(file.isOpen());
        file.device().write(QByteArray(12000, 'n'));
        // The result is kept and checked only after restore, so a failure is not reported while
        // the limit is still in force.
        const bool replaced = file.replace(job);
        restore();
        if (what == QLatin1String("whole")) {
            QVERIFY2(replaced, qPrintable(file.error()));
            QCOMPARE(contentOf(job), QByteArray(12000, 'n'));
            // The old file was given owner read and write only. Qt also reports what the current
            // user may do, which adds the two User flags.
            QCOMPARE(QFile::permissions(job),
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
            QCOMPARE(everythingIn(dir.path()), QStringList{QStringLiteral("毕业照.qmjob")});
            return;
        }
        QVERIFY(!replaced);
        const QString expected = what == QLatin1String("too large") ? QStringLiteral("文件超出了允许的大小")
            : what == QLatin1String("link")                         ? QStringLiteral("是一个链接")
                                                                    : QStringLiteral("是一个文件夹");
        QVERIFY2(file.error().contains(expected), qPrintable(file.error()));
        if (what == QLatin1String("folder")) {
            QVERIFY(QFileInfo(job).isDir());
        } else {
            // For a link, both sides are checked: the target keeps its old bytes and the name is
            // still a link, not a file put in its place.
            QCOMPARE(contentOf(what == QLatin1String("link") ? outside : job), QByteArray(8000, 'o'));
            QCOMPARE(QFileInfo(job).isSymLink(), what == QLatin1String("link"));
        }
        QCOMPARE(everythingIn(dir.path()), QStringList{QStringLiteral("毕业照.qmjob")});
    }

    void folderThatCannotBeWritten()
    {
        QTemporaryDir dir;
        const QString notAFolder = dir.filePath(QStringLiteral("file"));
        // The temporary QFile creates an empty file and closes it at the end of the statement.
        // Used as a folder, it makes the constructor fail; the reason is then in error, and a
        // later place must return false.
        QFile(notAFolder).open(QIODevice::WriteOnly);
        OutputFile file(notAFolder);
        QVERIFY(!file.isOpen());
        QCOMPARE(file.error(), QStringLiteral("无法在文件夹“%1”中创建文件：不是文件夹").arg(notAFolder));
        QVERIFY(!file.place(pages(notAFolder)));
    }

    // A spool has no name at any time, can be read back, and is gone with its owner.
    void scratchFiles()
    {
        const std::unique_ptr<OutputFile> spool = OutputFile::scratch();
        QVERIFY(spool->isOpen());
        spool->device().write("spooled document");
        // Written data is flushed, then the position is moved back to the start; without the seek,
        // reading would begin after the text and return nothing.
        QVERIFY(spool->flush());
        QVERIFY(spool->device().seek(0));
        QCOMPARE(spool->device().readAll(), QByteArray("spooled document"));
        // On Linux this link shows the path behind an open descriptor and ends in "(deleted)" when
        // no directory entry leads to the file.
        const QString link = QFile::symLinkTarget(
            QStringLiteral("/proc/self/fd/%1").arg(spool->descriptor()));
        QVERIFY2(link.endsWith(QStringLiteral("(deleted)")), qPrintable(link));
    }
};

QUILLMERE_TEST(OutputFileTest)
#include "OutputFileTest.moc"
