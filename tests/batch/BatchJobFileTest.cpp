#include "BatchRuns.h"
#include "common/TestRegistry.h"
#include "common/Traced.h"
#include "jobs/SavedJob.h"

#include <QRegularExpression>
#include <QTest>

#include <unistd.h>

#include <csignal>

using namespace BatchRuns;

// Job files through the batch command as a process: one that grows while it is read, one saved
// on a disk that cannot take it, and a job run as it was saved, from wherever it was moved to.
class BatchJobFileTest : public QObject {
    Q_OBJECT
private slots:
    // A job file that grows while it is read (after its size was asked) is read no further than
    // a job may go: its first mebibyte read, the run stops (strace stops it there), the file
    // grows to 300 MB, the run goes on and refuses the file as too large, reading no more.
    void jobFileGrowingWhileRead()
    {
        QTemporaryDir dir;
        SavedJob job;
        job.settings = PrintSettings::windowDefaults();
        QByteArray text = job.toJson(dir.path());
        text.insert(text.lastIndexOf('}'), QByteArray((1 << 20) - text.size(), ' ')); // one read's worth
        const QString path = dir.filePath(QStringLiteral("长大.qmjob"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
        file.close();
        const QString trace = dir.filePath(QStringLiteral("trace"));
        QProcess process;
        leaveLeaksUnchecked(process);
        process.start(QStringLiteral("strace"),
                      {QStringLiteral("-f"), QStringLiteral("-o"), trace, QStringLiteral("-P"), path,
                       QStringLiteral("-e"), QStringLiteral("trace=read"), QStringLiteral("-e"),
                       QStringLiteral("inject=read:signal=SIGSTOP:when=1"), QStringLiteral(QUILLMERE_BATCH),
                       QStringLiteral("--job"), path, QStringLiteral("--check")});
        QVERIFY(process.waitForStarted());
        // strace says when the batch command has stopped, and which process it is.
        const pid_t stopped = BatchRuns::stoppedUnderStrace(trace, process);
        QVERIFY2(stopped > 0, process.readAllStandardError().constData());
        QVERIFY(QFile::resize(path, qint64(300) * 1024 * 1024)); // sparse: zeros cost no disk
        ::kill(stopped, SIGCONT);
        QVERIFY(process.waitForFinished(60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(err.contains(QStringLiteral("文件太大")), qPrintable(err));
    }

    // Saving over an old job on a disk that cannot take the new one (full, or read-only) keeps
    // the old job whole, says why in Chinese and fails; nothing else is left on the disk. A disk
    // of its own: a small tmpfs in a mount namespace of the test's (as root; skipped otherwise).
    void savingOnADiskThatCannotTakeIt_data()
    {
        QTest::addColumn<QString>("disk");
        QTest::addColumn<QString>("why");
        QTest::newRow("full") << "full"
                              << "磁盘已满";
        QTest::newRow("read-only") << "read-only"
                                   << "磁盘是只读的";
    }
    void savingOnADiskThatCannotTakeIt()
    {
        QFETCH(QString, disk);
        QFETCH(QString, why);
        if (::geteuid() != 0)
            QSKIP("mounting a small disk needs root");
        Fixture fixture;
        const QString old = fixture.dir.filePath(QStringLiteral("旧作业.qmjob"));
        QCOMPARE(runBatch({fixture.list, QStringLiteral("--grid"), QStringLiteral("3x3"),
                           QStringLiteral("--save-job"), old},
                          QString())
                     .exitCode,
                 0);
        const QString mountPoint = fixture.dir.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(mountPoint));
        // The old job on the small disk, the disk then filled to its last byte or made read-only;
        // the new job saved over the old, and what the disk holds afterwards told on stdout.
        const QString script = QStringLiteral(R"(
            mount -t tmpfs -o size=64k tmpfs "$1" || exit 90
            cp "$2" "$1/作业.qmjob"
            if [ "$4" = full ]; then head -c 1000000 /dev/zero > "$1/filler" 2>/dev/null
            else mount -o remount,ro "$1" || exit 90; fi
            "$5" "$3" --save-job "$1/作业"
            code=$?
            cmp -s "$2" "$1/作业.qmjob" && echo "old job kept"
            ls -A "$1"
            exit $code)");
        QProcess process;
        process.start(QStringLiteral("unshare"),
                      {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                       QStringLiteral("bash"), QStringLiteral("-c"), script, QStringLiteral("bash"),
                       mountPoint, old, fixture.list, disk, QStringLiteral(QUILLMERE_BATCH)});
        QVERIFY(process.waitForFinished(60000));
        if (process.exitCode() == 90)
            QSKIP("no tmpfs could be mounted here");
        const QString err = QString::fromUtf8(process.readAllStandardError());
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(err.contains(QStringLiteral("作业没有保存到")) && err.contains(why), qPrintable(err));
        QVERIFY2(!err.contains(QRegularExpression(QStringLiteral("[A-Za-z]{4,} [a-z]{4,}"))),
                 qPrintable(err));
        QVERIFY2(!err.contains(QStringLiteral("已保存")), qPrintable(err));
        const QStringList left = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(left.value(0), QStringLiteral("old job kept"));
        QVERIFY2(!out.contains(QStringLiteral(".quillmere")), qPrintable(out));
    }

    // A job saved from a list and options, its folder of photos moved elsewhere, run from there
    // with --job (and options beside it): the very pages of the same list and options by hand.
    // (Beside a job, options that change the cell keep the job's card, as the settings window
    // keeps its template; by hand the default card would follow the new cell.)
    void jobRunsAsSaved_data()
    {
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<QStringList>("beside");
        QTest::newRow("every option, PNG by class") << QStringList{"--format",
                                                                   "png",
                                                                   "--group",
                                                                   "--grid",
                                                                   "3x3",
                                                                   "--fit",
                                                                   "5",
                                                                   "--header",
                                                                   "&f 第&p页/共&a页",
                                                                   "--footer",
                                                                   "页脚",
                                                                   "--landscape",
                                                                   "--body-font",
                                                                   "楷体,12,bold",
                                                                   "--caption",
                                                                   "4,3",
                                                                   "--caption-align",
                                                                   "1",
                                                                   "--margins",
                                                                   "10,10,10,10",
                                                                   "--row-spacing",
                                                                   "30"}
                                                    << QStringList();
        QTest::newRow("default card, options beside")
            << QStringList{"--format", "bmp"}
            << QStringList{"--header", "&p", "--fit", "6", "--format", "png"};
        QTest::newRow("a card of our own")
            << QStringList{"--photo-area", "0.1,0,0.8,0.7", "--text-area", "0,0.7,1,0.3",
                           "--format",     "jpg",           "--paper",     "A5"}
            << QStringList();
    }
    void jobRunsAsSaved()
    {
        QFETCH(QStringList, saved);
        QFETCH(QStringList, beside);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("班级"));
        QStringList lines{QStringLiteral("序号\t图片名全称\t图片类别\t图片说明")};
        for (int i = 0; i < 12; ++i) {
            const QString picture = QStringLiteral("照片/学生%1.png").arg(i);
            QDir().mkpath(folder + QStringLiteral("/照片"));
            QImage image(300 + 20 * i, 400 - 10 * i, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 30, 200, 200));
            QVERIFY(image.save(folder + QLatin1Char('/') + picture));
            lines << QStringLiteral("%1\t%2\t%3\t学生%1")
                         .arg(i + 1)
                         .arg(picture, i < 5 ? QStringLiteral("一班") : QStringLiteral("二班"));
        }
        QFile list(folder + QStringLiteral("/名单.txt"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(lines.join(QLatin1Char('\n')).toUtf8());
        list.close();

        const QString byHand = dir.filePath(QStringLiteral("手工"));
        Run run = runBatch(saved + beside + QStringList{QStringLiteral("名单.txt"), byHand}, byHand, folder);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        run = runBatch(QStringList{QStringLiteral("名单.txt"), QStringLiteral("--save-job"),
                                   QStringLiteral("作业")}
                           + saved,
                       folder, folder);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.err, QStringLiteral("已保存作业：作业.qmjob（12 行）\n"));
        QFile job(folder + QStringLiteral("/作业.qmjob"));
        QVERIFY(job.open(QIODevice::ReadOnly));
        QVERIFY(job.readAll().contains("[\"1\",\"照片/学生0.png\",\"一班\",\"学生1\"]"));

        const QString moved = dir.filePath(QStringLiteral("另一台电脑/班级"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("另一台电脑"))));
        QVERIFY(QDir().rename(folder, moved));
        const QString fromJob = dir.filePath(QStringLiteral("作业输出"));
        run = runBatch(QStringList{QStringLiteral("--job"), moved + QStringLiteral("/作业.qmjob")} + beside
                           + QStringList{fromJob},
                       fromJob, dir.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("缺少图片 0 张，无法读取的图片 0 张")), qPrintable(run.err));
        const QStringList pages = TestFiles::pageHashes(byHand);
        QVERIFY(!pages.isEmpty());
        QCOMPARE(TestFiles::pageHashes(fromJob), pages);
    }
};

QUILLMERE_TEST(BatchJobFileTest)
#include "BatchJobFileTest.moc"
