#include "BatchRuns.h"
#include "common/PdfInfo.h"
#include "common/TestRegistry.h"
#include "common/Traced.h"
#include "common/WorkbookFiles.h"
#include "jobs/SavedJob.h"

#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <unistd.h>

#include <csignal>

using namespace BatchRuns;

// What the batch command leaves on the disk when things go wrong: a full disk, no /proc, files
// on the disk before they are named, and the stop signals in every phase of a run.
class BatchFilesTest : public QObject {
    Q_OBJECT
private slots:
    // A file that could not be written whole (a full disk, here a file-size limit) is reported
    // with its reason and never left behind or counted; a spool that could not be written is
    // never handed to the printer.
    void incompleteFilesAreFailures_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("summary");
        QTest::newRow("pdf") << QStringList{"--format", "pdf"} << "文件 0 个";
        QTest::newRow("image files") << QStringList{"--format", "png"} << "文件 0 个";
        QTest::newRow("printer spool") << QStringList{"--printer"} << "打印文档 0 个";
    }
    void incompleteFilesAreFailures()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, summary);
        Fixture fixture;
        const QString out = fixture.dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        QStringList arguments = options;
        if (options.constLast() == QLatin1String("--printer")) {
            const QString printer = qEnvironmentVariable("QUILLMERE_TEST_PRINTER");
            if (printer.isEmpty())
                QSKIP("no test printer (./test starts one)");
            arguments << printer << fixture.list;
        } else {
            arguments << fixture.list << out;
        }
        // 16 KB a file at most; the signal a larger write raises is ignored, so the write fails.
        QProcess process;
        process.start(QStringLiteral("bash"),
                      QStringList{QStringLiteral("-c"),
                                  QStringLiteral("trap '' XFSZ; ulimit -f 16; exec \"$0\" \"$@\""),
                                  QStringLiteral(QUILLMERE_BATCH)}
                          + arguments);
        QVERIFY(process.waitForFinished(120000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(err.contains(QStringLiteral("文件超出了允许的大小")), qPrintable(err));
        QVERIFY2(err.contains(summary), qPrintable(err));
        QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A disk that fills during a run. The output folder's: the file that did not fit is told once
    // with its reason, and no more work goes there (not a line for every job left). The
    // temporary folder's (where documents are drawn before they are copied out): told as that
    // folder being full, not the output folder, and a PDF file is called a PDF file. Only our
    // words: a page of photos larger than the room left fails inside the encoder, and libpng's
    // own complaint stays off standard error. A small tmpfs in a mount namespace of the test's (as
    // root; skipped otherwise).
    void diskFillsDuringTheRun_data()
    {
        QTest::addColumn<QString>("full");   // "output" or "temporary"
        QTest::addColumn<QString>("format"); // pdf, png, or printer
        QTest::addColumn<bool>("photo");     // the first page a photo of noise, megabytes as PNG
        QTest::addColumn<QString>("said");
        QTest::newRow("output folder, PDF files") << "output"
                                                  << "pdf" << false << "未能写入";
        QTest::newRow("output folder, image files") << "output"
                                                    << "png" << false << "未能写入";
        QTest::newRow("output folder, a page of photos") << "output"
                                                         << "png" << true << "未能写入";
        QTest::newRow("temporary folder, PDF files") << "temporary"
                                                     << "pdf" << false << "无法完成PDF 文件“";
        QTest::newRow("temporary folder, printer") << "temporary"
                                                   << "printer" << false << "无法完成打印文档“";
    }
    void diskFillsDuringTheRun()
    {
        QFETCH(QString, full);
        QFETCH(QString, format);
        QFETCH(bool, photo);
        QFETCH(QString, said);
        if (::geteuid() != 0)
            QSKIP("mounting a small disk needs root");
        const QString printer = qEnvironmentVariable("QUILLMERE_TEST_PRINTER");
        if (format == QLatin1String("printer") && printer.isEmpty())
            QSKIP("no test printer (./test starts one)");
        Fixture fixture;
        if (photo) {
            QImage noise(400, 300, QImage::Format_RGB32);
            for (int y = 0; y < noise.height(); ++y)
                for (int x = 0; x < noise.width(); ++x)
                    noise.setPixel(x, y, QRandomGenerator::global()->generate() | 0xff000000u);
            QVERIFY(noise.save(fixture.dir.filePath(QStringLiteral("照片 0.png"))));
        }
        const QString out = fixture.dir.filePath(QStringLiteral("out"));
        const QString temporary = fixture.dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(out) && QDir().mkpath(temporary));
        QStringList arguments{QStringLiteral("--grid"), QStringLiteral("1x1"), QStringLiteral("--quiet")};
        if (format == QLatin1String("printer"))
            arguments << QStringLiteral("--printer") << printer << fixture.list;
        else
            arguments << QStringLiteral("--format") << format << fixture.list << out;
        // Room for a few pages on the output disk; none at all on the temporary one.
        const QString script = QStringLiteral(R"(
            disk=$1; shift
            if [ "$disk" = output ]; then mount -t tmpfs -o size=160k tmpfs "$OUT" || exit 90
            else mount -t tmpfs -o size=16k tmpfs "$TMPDIR" || exit 90; head -c 1000000 /dev/zero > "$TMPDIR/filler" 2>/dev/null; fi
            "$@"; code=$?
            ls -A "$OUT" | grep -c . > "$COUNT"
            exit $code)");
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("OUT"), out);
        environment.insert(QStringLiteral("TMPDIR"), temporary);
        environment.insert(QStringLiteral("COUNT"), fixture.dir.filePath(QStringLiteral("count")));
        QTemporaryDir runtime; // Qt's own, which it would otherwise try to make in TMPDIR
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("unshare"),
                      QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                                  QStringLiteral("private"), QStringLiteral("bash"), QStringLiteral("-c"),
                                  script, QStringLiteral("bash"), full, QStringLiteral(QUILLMERE_BATCH)}
                          + arguments);
        QVERIFY(process.waitForFinished(120000));
        if (process.exitCode() == 90)
            QSKIP("no tmpfs could be mounted here");
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(err.contains(said) && err.contains(QStringLiteral("磁盘已满")), qPrintable(err));
        QVERIFY2(!err.contains(QStringLiteral("libpng")), qPrintable(err));
        if (full == QLatin1String("output")) {
            QCOMPARE(err.count(QStringLiteral("未能写入")), 1);
            QVERIFY2(err.contains(QStringLiteral("不能再写入")), qPrintable(err));
        } else {
            QVERIFY2(err.contains(QStringLiteral("临时文件夹“%1”").arg(temporary)), qPrintable(err));
            QVERIFY2(!err.contains(QStringLiteral("PDF 文件")) || format != QLatin1String("printer"),
                     qPrintable(err));
        }
    }

    // Without /proc an ordinary user cannot link a file without a name into a folder: the files
    // are written under a hidden name instead, and every page comes out.
    void outputWithoutProc_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("pdf") << "pdf";
        QTest::newRow("png") << "png";
    }
    void outputWithoutProc()
    {
        QFETCH(QString, format);
        if (::geteuid() != 0)
            QSKIP("a run without /proc needs root to set up");
        if (sanitizerBuild)
            QSKIP("a sanitizer build cannot run without /proc");
        Fixture fixture;
        const QString out = fixture.dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        QVERIFY(openToEveryone({fixture.dir.path(), out}));
        const QStringList wrapped = withoutProc();
        QProcess process;
        leaveLeaksUnchecked(process);
        process.start(wrapped.constFirst(),
                      wrapped.mid(1)
                          + QStringList{QStringLiteral("--quiet"), QStringLiteral("--format"), format,
                                        fixture.list, out});
        QVERIFY(process.waitForFinished(120000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(process.exitCode() == 0, qPrintable(err));
        const QStringList files = QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                      | QDir::NoDotAndDotDot);
        QCOMPARE(files.size(), 2);
        for (const QString &file : files)
            QVERIFY2(file.endsWith(QLatin1Char('.') + format), qPrintable(file));
    }

    // Every file is on the disk before it gets its name (a power cut leaves no name standing for
    // a file whose content was lost): each descriptor linked or renamed into the folder was
    // synced first, whichever way files are named.
    void filesSyncedBeforeTheyAreNamed_data()
    {
        QTest::addColumn<bool>("proc");
        QTest::newRow("unnamed files") << true;
        QTest::newRow("hidden names, without /proc") << false;
    }
    void filesSyncedBeforeTheyAreNamed()
    {
        QFETCH(bool, proc);
        if (!proc && ::geteuid() != 0)
            QSKIP("a run without /proc needs root to set up");
        if (!proc && sanitizerBuild)
            QSKIP("a sanitizer build cannot run without /proc");
        Fixture fixture;
        const QString out = fixture.dir.filePath(QStringLiteral("out"));
        const QString trace = fixture.dir.filePath(QStringLiteral("trace"));
        QDir().mkpath(out);
        QVERIFY(openToEveryone({fixture.dir.path(), out}));
        const QString job = fixture.dir.filePath(QStringLiteral("作业.qmjob"));
        // A trace file a thread (-ff): lines of threads running at once are never split in two.
        QStringList command{QStringLiteral("strace"),
                            QStringLiteral("-f"),
                            QStringLiteral("-ff"),
                            QStringLiteral("-o"),
                            trace,
                            QStringLiteral("-e"),
                            QStringLiteral("trace=openat,fsync,fdatasync,linkat,rename,renameat2,close")};
        command += proc ? QStringList{QStringLiteral(QUILLMERE_BATCH)} : withoutProc();
        for (const QStringList &run :
             {QStringList{QStringLiteral("--format"), QStringLiteral("png"), fixture.list, out},
              QStringList{QStringLiteral("--format"), QStringLiteral("pdf"), fixture.list, out},
              QStringList{fixture.list, QStringLiteral("--save-job"), job},
              QStringList{fixture.list, QStringLiteral("--save-job"), job}}) {
            QProcess process;
            leaveLeaksUnchecked(process);
            process.start(command.constFirst(),
                          command.mid(1) + QStringList{QStringLiteral("--quiet")} + run);
            QVERIFY(process.waitForFinished(120000));
            QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
            // Per thread: the descriptors synced since they were opened, and the hidden names
            // whose content was synced (opened on a synced descriptor, or linked from one).
            QSet<QString> syncedFds;
            QMap<QString, QString> hiddenNameOf;
            QSet<QString> syncedNames;
            int named = 0;
            static const QRegularExpression call(QStringLiteral(R"(^(\w+)\((.*)\)\s+=\s+(-?\d+))"));
            QList<QPair<QString, QByteArray>> lines; // thread, line
            const QFileInfoList traces = QDir(fixture.dir.path())
                                             .entryInfoList({QStringLiteral("trace.*")}, QDir::Files);
            for (const QFileInfo &threadTrace : traces) {
                QFile log(threadTrace.filePath());
                QVERIFY(log.open(QIODevice::ReadOnly));
                for (const QByteArray &line : log.readAll().split('\n'))
                    lines.append({threadTrace.suffix(), line});
                log.remove();
            }
            for (const auto &[thread, line] : std::as_const(lines)) {
                const QRegularExpressionMatch m = call.match(QString::fromUtf8(line));
                if (!m.hasMatch() || m.captured(3).toInt() < 0)
                    continue;
                const QString name = m.captured(1), params = m.captured(2);
                const auto key = [&](const QString &fd) { return thread + QLatin1Char(' ') + fd.trimmed(); };
                const QString firstPath = params.section(QLatin1Char('"'), 1, 1);
                if (name == QLatin1String("openat")) {
                    syncedFds.remove(key(m.captured(3)));
                    hiddenNameOf.remove(key(m.captured(3)));
                    if (firstPath.contains(QLatin1String("/.quillmere-")))
                        hiddenNameOf[key(m.captured(3))] = firstPath;
                } else if (name == QLatin1String("fsync") || name == QLatin1String("fdatasync")) {
                    syncedFds.insert(key(params));
                    if (hiddenNameOf.contains(key(params)))
                        syncedNames.insert(hiddenNameOf.value(key(params)));
                } else if (name == QLatin1String("close")) {
                    syncedFds.remove(key(params));
                    hiddenNameOf.remove(key(params));
                } else if (name == QLatin1String("linkat")
                           && firstPath.startsWith(QLatin1String("/proc/self/fd/"))) {
                    QVERIFY2(syncedFds.contains(key(firstPath.mid(14))), line.constData());
                    const QString target = params.section(QLatin1Char('"'), 3, 3);
                    if (target.contains(QLatin1String("/.quillmere-")))
                        syncedNames.insert(target);
                    else
                        ++named;
                } else if (name.startsWith(QLatin1String("rename"))
                           && firstPath.contains(QLatin1String("/.quillmere-"))) {
                    QVERIFY2(syncedNames.contains(firstPath), line.constData());
                    ++named;
                }
            }
            QVERIFY(named > 0);
        }
    }

    // Ctrl+C or a kill ends the run at its next page, as closing the desktop program does: the
    // files written before stay whole, nothing half-written is left in the folder (also where the
    // file system has no unnamed files) and no spool in the temporary folder, and no job is left
    // half-sent at the printer.
    void stopSignals_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("unnamedFiles");
        QTest::newRow("Ctrl+C, PDF files") << int(SIGINT) << "pdf" << true;
        QTest::newRow("kill, PDF files without /proc") << int(SIGTERM) << "pdf" << false;
        QTest::newRow("kill, image files without /proc") << int(SIGTERM) << "png" << false;
        QTest::newRow("Ctrl+C, printer") << int(SIGINT) << "printer" << true;
        QTest::newRow("session end, printer") << int(SIGHUP) << "printer" << true;
    }
    void stopSignals()
    {
        QFETCH(int, signal);
        QFETCH(QString, output);
        QFETCH(bool, unnamedFiles);
        const QString printer = qEnvironmentVariable("QUILLMERE_TEST_PRINTER");
        if (output == QLatin1String("printer") && printer.isEmpty())
            QSKIP("no test printer (./test starts one)");
        Fixture fixture;
        QTemporaryDir temporary;
        const QString out = fixture.dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        // The fixture's list ten times over: 300 jobs of a page each, long enough to be stopped.
        QFile list(fixture.list);
        QVERIFY(list.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = list.readAll().split('\n');
        const QString longList = fixture.dir.filePath(QStringLiteral("long.txt"));
        QFile longer(longList);
        QVERIFY(longer.open(QIODevice::WriteOnly));
        longer.write(lines.constFirst() + '\n');
        for (int i = 0; i < 10; ++i)
            longer.write(lines.mid(1).join('\n') + '\n');
        longer.close();
        QStringList arguments{QStringLiteral("--grid"), QStringLiteral("1x1")};
        if (output == QLatin1String("printer"))
            arguments << QStringLiteral("--printer") << printer << longList;
        else
            arguments << QStringLiteral("--format") << output << longList << out;

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        QTemporaryDir runtime; // Qt's own, which it would otherwise make in TMPDIR
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        process.setProcessEnvironment(environment);
        leaveLeaksUnchecked(process);
        // The signal comes in the middle of the run, however fast it goes: as a file is put in
        // place for the third time (a name tried counts), or as the third job's document is begun
        // in the temporary folder (two files a document: Qt's PDF, then the spool).
        QStringList command{QStringLiteral("strace"), QStringLiteral("-f"), QStringLiteral("-o"),
                            QStringLiteral("/dev/null")};
        if (output == QLatin1String("printer"))
            command << QStringLiteral("-P") << temporary.path() << QStringLiteral("-e")
                    << QStringLiteral("trace=openat") << QStringLiteral("-e")
                    << QStringLiteral("inject=openat:signal=%1:when=5").arg(signal);
        else
            command << QStringLiteral("-e") << QStringLiteral("trace=linkat,renameat2")
                    << QStringLiteral("-e")
                    << QStringLiteral("inject=linkat,renameat2:signal=%1:when=3").arg(signal);
        if (unnamedFiles) {
            command << QStringLiteral(QUILLMERE_BATCH);
        } else {
            if (::geteuid() != 0)
                QSKIP("a run without /proc needs root to set up");
            if (sanitizerBuild)
                QSKIP("a sanitizer build cannot run without /proc");
            QVERIFY(openToEveryone({fixture.dir.path(), out, temporary.path()}));
            // Qt takes a runtime folder only from its own user, else makes one in TMPDIR.
            QCOMPARE(::chown(QFile::encodeName(runtime.path()).constData(), 65534, 65534), 0);
            command << withoutProc();
        }
        process.start(command.constFirst(), command.mid(1) + arguments);
        QVERIFY(process.waitForFinished(120000));
        const QByteArray err = process.readAllStandardError();
        const QString text = QString::fromUtf8(err);
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 128 + signal);
        QVERIFY2(text.contains(QStringLiteral("已中断")), qPrintable(text));

        const QStringList left = QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                     | QDir::NoDotAndDotDot);
        if (output != QLatin1String("printer")) {
            QVERIFY2(!left.isEmpty() && left.size() < 300, qPrintable(left.join(u' ')));
            for (const QString &file : left) {
                QVERIFY2(file.endsWith(QLatin1Char('.') + output), qPrintable(file));
                if (output == QLatin1String("pdf"))
                    QCOMPARE(PdfInfo::of(QDir(out).filePath(file)).pages, 1);
                else
                    QVERIFY(!QImage(QDir(out).filePath(file)).isNull());
            }
        }
        QCOMPARE(QDir(temporary.path())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
        // Jobs sent whole print; none waits for the rest of its document.
        if (output == QLatin1String("printer")) {
            const QString waiting = jobsWaitingAt(printer);
            QVERIFY2(waiting.isEmpty(), qPrintable(waiting));
        }
    }

    // A stop signal ends every phase of a run, not only its pages: the folder search, reading a
    // list or a job, the check, saving a job. The run ends at the signal with 128 + its number and
    // writes nothing after it. The signal comes exactly when the phase opens a given file: strace
    // sends it then. A second signal ends the process at once, without waiting for the page.
    void everyPhaseEndsAtTheSignal_data()
    {
        QTest::addColumn<QStringList>("options"); // F: the folder, L: the list, J: a job, P5: picture 5
        QTest::addColumn<QStringList>("when");    // opening these files (".": the folder a job is saved in)
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("said");
        QTest::newRow("folder search") << QStringList{"--folder", "F", "--subfolders", "--print-table"}
                                       << QStringList{"F/d05"} << int(SIGINT) << "什么也没有写";
        QTest::newRow("reading a list")
            << QStringList{"L", "--print-table"} << QStringList{"L"} << int(SIGHUP) << "什么也没有写";
        QTest::newRow("reading a job")
            << QStringList{"--job", "J", "--check"} << QStringList{"J"} << int(SIGTERM) << "什么也没有写";
        QTest::newRow("saving a job")
            << QStringList{"L", "--save-job", "S"} << QStringList{"."} << int(SIGINT) << "作业已经完整保存";
        // the workbook's sheet is damaged at its end: read on, it would be refused as damaged
        QTest::newRow("reading a workbook")
            << QStringList{"W", "--print-table"} << QStringList{"W"} << int(SIGTERM) << "什么也没有写";
        QTest::newRow("checking") << QStringList{"--check", "L"} << QStringList{"F/d05/照片.jpg"}
                                  << int(SIGTERM) << "检查没有做完";
        // the check reads the header, then decodes: a signal at each
        QTest::newRow("a second signal")
            << QStringList{"--check", "L"} << QStringList{"F/d03/照片.jpg"} << int(SIGINT) << "";
    }
    void everyPhaseEndsAtTheSignal()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, when);
        QFETCH(int, signal);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("F"));
        QStringList lines{QStringLiteral("序号\t图片名全称\t图片类别\t图片说明")};
        for (int i = 1; i <= 8; ++i) {
            const QString picture =
                QStringLiteral("%1/d%2/照片.jpg").arg(folder).arg(i, 2, 10, QLatin1Char('0'));
            QVERIFY(TestFiles::writePicture(picture, {40, 30}, Qt::red));
            lines << QStringLiteral("%1\t%2\t甲\t第%1张").arg(i).arg(picture);
        }
        const QString list = dir.filePath(QStringLiteral("L.txt"));
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lines.join(QLatin1Char('\n')).toUtf8());
        file.close();
        SavedJob job;
        job.settings = PrintSettings::windowDefaults();
        job.columns = {{QStringLiteral("序号")}, {QStringLiteral("图片名全称")}};
        job.rows = {{QStringLiteral("1"), folder + QStringLiteral("/d01/照片.jpg")}};
        const QString jobFile = dir.filePath(QStringLiteral("J.qmjob"));
        QCOMPARE(job.save(jobFile), QString());
        const QString saved = dir.filePath(QStringLiteral("S.qmjob"));
        const QString out = dir.filePath(QStringLiteral("O"));
        const QString workbook = dir.filePath(QStringLiteral("W.xlsx"));
        WorkbookFiles::Members members = WorkbookFiles::xlsxMembers(
            {{QStringLiteral("表"), {{"姓名"}, {"甲"}}, {}, {}}});
        for (auto &[name, bytes] : members)
            if (name == QLatin1String("xl/worksheets/sheet1.xml"))
                bytes.chop(5);
        QVERIFY(WorkbookFiles::writeZip(workbook, members));
        const QMap<QString, QString> paths{{"W", workbook}, {"F", folder}, {"L", list},
                                           {"J", jobFile},  {"S", saved},  {"O", out}};
        for (QString &option : options)
            option = paths.value(option, option);
        QStringList command{QStringLiteral("strace"), QStringLiteral("-f"), QStringLiteral("-o"),
                            QStringLiteral("/dev/null")};
        for (const QString &path : when)
            command << QStringLiteral("-P")
                    << (path.startsWith(QLatin1Char('F')) || path == QLatin1String(".") ? dir.filePath(path)
                                                                                        : paths.value(path));
        // Once, or twice for the row that sends a second signal.
        const bool twice = said.isEmpty();
        command << QStringLiteral("-e") << QStringLiteral("trace=openat") << QStringLiteral("-e")
                << QStringLiteral("inject=openat:signal=%1:when=%2").arg(signal).arg(twice ? "1..2" : "1")
                << QStringLiteral(QUILLMERE_BATCH) << QStringLiteral("--quiet") << options;
        QProcess process;
        leaveLeaksUnchecked(process);
        process.start(command.constFirst(), command.mid(1));
        QVERIFY(process.waitForFinished(60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 128 + signal);
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
        if (said.isEmpty()) // ended at once: not even the summary of what was done
            QVERIFY2(!err.contains(QStringLiteral("完成")) && !err.contains(QStringLiteral("已中断")),
                     qPrintable(err));
        else
            QVERIFY2(err.contains(QStringLiteral("已中断")) && err.contains(said), qPrintable(err));
        QCOMPARE(QFileInfo::exists(saved), said.contains(QStringLiteral("完整保存")));
        QVERIFY(!err.contains(QStringLiteral("检查了")));
    }
};

QUILLMERE_TEST(BatchFilesTest)
#include "BatchFilesTest.moc"
