#include "BatchRuns.h"
#include "common/PdfInfo.h"
#include "common/TestPrinter.h"
#include "common/TestRegistry.h"

#include <QRegularExpression>
#include <QTest>

using namespace BatchRuns;

// The batch command printing: PDF files and the test printer, printer instances, a full queue
// waited for and a print service that stops.
class BatchPrintingTest : public QObject {
    Q_OBJECT
private slots:
    // One PDF per job, its pages at the paper size; the same jobs printed on the test printer.
    void pdfAndPrinter()
    {
        Fixture fixture;
        const QString out = fixture.dir.filePath(QStringLiteral("pdf"));
        const Run run = runBatch({QStringLiteral("--format"), QStringLiteral("pdf"),
                                  QStringLiteral("--group"), QStringLiteral("--grid"), QStringLiteral("3x3"),
                                  fixture.list, out},
                                 out);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.files.size(), 2);
        QList<int> pages;
        for (const QString &file : run.files) {
            QVERIFY2(file.endsWith(QLatin1String(".pdf")), qPrintable(file));
            const PdfInfo info = PdfInfo::of(QDir(out).filePath(file));
            QCOMPARE(info.pageSize, QSize(595, 842));
            pages << info.pages;
        }
        std::sort(pages.begin(), pages.end());
        QCOMPARE(pages, (QList<int>{2, 3})); // 10 and 20 cards, 9 to a page

        const QString printer = qEnvironmentVariable("QUILLMERE_TEST_PRINTER");
        QProcess list;
        list.start(QStringLiteral(QUILLMERE_BATCH), {QStringLiteral("--list-printers")});
        QVERIFY(list.waitForFinished(30000));
        QCOMPARE(list.exitCode(), 0);
        const QString printers = QString::fromUtf8(list.readAllStandardOutput());
        if (printer.isEmpty()) {
            QCOMPARE(printers, QString());
            return;
        }
        QCOMPARE(printers, QStringLiteral("* %1\n").arg(printer));
        const Run printed = runBatch({QStringLiteral("--printer"), printer, QStringLiteral("--group"),
                                      QStringLiteral("--quiet"), fixture.list},
                                     out);
        QVERIFY2(printed.exitCode == 0, qPrintable(printed.err));
        QVERIFY2(printed.err.contains(QStringLiteral("打印文档 2 个")), qPrintable(printed.err));
    }

    // "PDF/draft" is an instance of the queue "PDF": the document goes to the queue, with the
    // instance's own options (here two-sided) beneath those of the settings.
    void printerInstances()
    {
        const QString printer = qEnvironmentVariable("QUILLMERE_TEST_PRINTER");
        if (printer.isEmpty())
            QSKIP("no test printer (./test starts one)");
        Fixture fixture;
        QTemporaryDir options;
        QDir().mkpath(options.filePath(QStringLiteral("home/.cups")));
        for (const QString &file : {QStringLiteral("lpoptions"), QStringLiteral("home/.cups/lpoptions")}) {
            QFile lpoptions(options.filePath(file));
            QVERIFY(lpoptions.open(QIODevice::WriteOnly));
            lpoptions.write(
                QStringLiteral("Dest %1/draft sides=two-sided-long-edge\n").arg(printer).toUtf8());
        }
        QVERIFY(jobsWaitingAt(printer).isEmpty()); // the page log stands still
        const qsizetype before = TestPrinter::pageLog().size();
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CUPS_SERVERROOT"), options.path());
        environment.insert(QStringLiteral("HOME"), options.filePath(QStringLiteral("home")));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QUILLMERE_BATCH),
                      {QStringLiteral("--printer"), printer + QStringLiteral("/draft"),
                       QStringLiteral("--quiet"), fixture.list});
        QVERIFY(process.waitForFinished(60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(process.exitCode() == 0, qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("打印文档 2 个")), qPrintable(err));
        const QStringList log = TestPrinter::waitForPageLog(before + 2);
        QCOMPARE(log.size(), before + 2);
        for (const QString &line : log.mid(before))
            QVERIFY2(line.startsWith(printer + QLatin1Char(' '))
                         && line.endsWith(QLatin1String(" two-sided-long-edge")),
                     qPrintable(line));
    }

    // More documents than the queue keeps at once: the run waits and says why, and sends each
    // document when there is room again; none is lost. A paused queue is named.
    void fullQueueWaits()
    {
        if (qEnvironmentVariable("QUILLMERE_TEST_PRINTER").isEmpty())
            QSKIP("no test printer (./test starts one)");
        TestPrinter::Server server(2);
        QVERIFY(server.running());
        QVERIFY(server.pause());

        Fixture fixture;
        QProcess process;
        process.setProcessEnvironment(server.environment());
        process.start(QStringLiteral(QUILLMERE_BATCH),
                      {QStringLiteral("--printer"), QStringLiteral("PDF"), QStringLiteral("--grid"),
                       QStringLiteral("3x3"), QStringLiteral("--quiet"), fixture.list});
        QVERIFY(process.waitForStarted());
        QByteArray err;
        while (!err.contains("队列已满") && process.state() == QProcess::Running) {
            process.waitForReadyRead(1000);
            err += process.readAllStandardError();
        }
        QVERIFY2(err.contains("队列已满"), err.constData());
        QVERIFY(server.resume());
        QVERIFY(process.waitForFinished(120000));
        err += process.readAllStandardError();
        const QString text = QString::fromUtf8(err);
        QVERIFY2(process.exitCode() == 0, qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("打印文档 4 个")), qPrintable(text)); // 30 cards, 9 a page
        QVERIFY2(text.contains(QStringLiteral("打印机“PDF”已暂停")), qPrintable(text));
        QCOMPARE(server.waitForPageLog(4).size(), 4);
    }

    // Only a full queue is waited for, and the batch command waits as long as --wait says: a
    // user's job limit or quota (which CUPS refuses with the same status as a full queue) is a
    // refusal, told at once; a queue that stays full is given up after the wait.
    void onlyAFullQueueIsWaitedFor_data()
    {
        QTest::addColumn<int>("maxJobs");
        QTest::addColumn<int>("maxJobsPerUser");
        QTest::addColumn<QString>("said");
        QTest::newRow("a user's job limit") << 500 << 1 << "没有接受打印作业：Quota limit reached.";
        QTest::newRow("a queue that stays full") << 1 << 0 << "等了 2 秒仍没有空位";
    }
    void onlyAFullQueueIsWaitedFor()
    {
        QFETCH(int, maxJobs);
        QFETCH(int, maxJobsPerUser);
        QFETCH(QString, said);
        if (qEnvironmentVariable("QUILLMERE_TEST_PRINTER").isEmpty())
            QSKIP("no test printer (./test starts one)");
        TestPrinter::Server server(maxJobs, maxJobsPerUser);
        QVERIFY(server.running());
        QVERIFY(server.pause()); // the first job stays in the queue
        Fixture fixture;
        QProcess process;
        QProcessEnvironment environment = server.environment();
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QUILLMERE_BATCH),
                      {QStringLiteral("--printer"), QStringLiteral("PDF"), QStringLiteral("--grid"),
                       QStringLiteral("3x3"), QStringLiteral("--wait"), QStringLiteral("2"),
                       QStringLiteral("--quiet"), fixture.list});
        QVERIFY(process.waitForFinished(120000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(err.contains(said), qPrintable(err));
        QCOMPARE(err.contains(QStringLiteral("队列已满")), maxJobsPerUser == 0);
        QVERIFY2(err.contains(QStringLiteral("打印文档 1 个")), qPrintable(err));
    }

    // A print service that stops in the middle of a run is told once, as the print service, with
    // the documents it did not get (not as a missing printer for every job left); one that is
    // not running when the run starts is told as such too.
    void printServiceStops()
    {
        if (qEnvironmentVariable("QUILLMERE_TEST_PRINTER").isEmpty())
            QSKIP("no test printer (./test starts one)");
        TestPrinter::Server server(500);
        QVERIFY(server.running());
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("甲.png"));
        QVERIFY(TestFiles::writePicture(picture, {40, 30}, Qt::red));
        QStringList lines{QStringLiteral("序号\t图片名全称\t图片类别\t图片说明")};
        for (int i = 1; i <= 300; ++i)
            lines << QStringLiteral("%1\t%2\t甲\t第%1张").arg(i).arg(picture);
        const QString list = dir.filePath(QStringLiteral("名单.txt"));
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lines.join(QLatin1Char('\n')).toUtf8());
        file.close();
        const QStringList arguments{QStringLiteral("--printer"),
                                    QStringLiteral("PDF"),
                                    QStringLiteral("--grid"),
                                    QStringLiteral("1x1"),
                                    QStringLiteral("--photo-area"),
                                    QStringLiteral("0,0,0.01,0.01"),
                                    list};
        QProcess process;
        process.setProcessEnvironment(server.environment());
        process.start(QStringLiteral(QUILLMERE_BATCH), arguments);
        QVERIFY(process.waitForStarted());
        QByteArray err;
        while (!err.contains("作业 2/300") && process.state() == QProcess::Running) {
            process.waitForReadyRead(1000);
            err += process.readAllStandardError();
        }
        server.stop();
        QVERIFY(process.waitForFinished(120000));
        err += process.readAllStandardError();
        const QString text = QString::fromUtf8(err);
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(!text.contains(QStringLiteral("找不到打印机")), qPrintable(text));
        QCOMPARE(text.count(QStringLiteral("无法连接打印服务")), 1);
        const QRegularExpressionMatch told =
            QRegularExpression(
                QStringLiteral(
                    "无法连接打印服务（打印服务已停止，或连接不上）：从第 (\\d+) 个作业起，(\\d+) 个文档没有打印到“PDF”。\n"))
                .match(text);
        QVERIFY2(told.hasMatch(), qPrintable(text));
        const QRegularExpressionMatch printed = QRegularExpression(QStringLiteral("打印文档 (\\d+) 个"))
                                                    .match(text);
        QVERIFY2(printed.hasMatch(), qPrintable(text));
        QCOMPARE(printed.captured(1).toInt() + told.captured(2).toInt(), 300);
        QCOMPARE(told.captured(1).toInt(), printed.captured(1).toInt() + 1);

        process.start(QStringLiteral(QUILLMERE_BATCH), arguments);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()).trimmed(),
                 QStringLiteral("无法连接打印服务（打印服务已停止，或连接不上），没有打印到“PDF”。"));
    }

    // A printer instance that does not exist is a printer that is not there, whatever its queue.
    void unknownPrinterInstances_data()
    {
        QTest::addColumn<QString>("instance");
        QTest::newRow("mistyped") << "/draf";
        QTest::newRow("empty") << "/";
        QTest::newRow("a path") << "/../PDF";
    }
    void unknownPrinterInstances()
    {
        QFETCH(QString, instance);
        const QString printer = qEnvironmentVariable("QUILLMERE_TEST_PRINTER");
        if (printer.isEmpty())
            QSKIP("no test printer (./test starts one)");
        Fixture fixture;
        const qsizetype before = TestPrinter::pageLog().size();
        const Run run = runBatch({QStringLiteral("--printer"), printer + instance, QStringLiteral("--quiet"),
                                  fixture.list},
                                 QString());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("找不到打印机“%1”").arg(printer + instance)),
                 qPrintable(run.err));
        QCOMPARE(jobsWaitingAt(printer), QString());
        QCOMPARE(TestPrinter::pageLog().size(), before);
    }
};

QUILLMERE_TEST(BatchPrintingTest)
#include "BatchPrintingTest.moc"
