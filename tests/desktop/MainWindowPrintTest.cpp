#include "common/MainWindowFixture.h"
#include "common/ProblemPictures.h"
#include "common/ProgressWindowLookup.h"
#include "common/TestFiles.h"
#include "common/TestPrinter.h"
#include "common/TestRegistry.h"
#include "core/AppState.h"
#include "core/PictureTable.h"
#include "core/TableText.h"
#include "desktop/MainWindow.h"
#include "desktop/progress/ProgressWindow.h"
#include "desktop/widgets/FolderTree.h"
#include "output/OutputThread.h"
#include "pictures/DecodingMemory.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QTreeWidget>

#include <cups/cups.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>

namespace {

const QString rolesCaption = QStringLiteral("你确定你刚才的输入吗？");
const QString nextJobCaption = QStringLiteral("提示2秒后默认继续工作。");

} // namespace

// "准备打印" through the main window, its questions answered from a script. The settings are
// already confirmed and choose image files, so each job shows as its files in the chosen folder.
class MainWindowPrintTest : public QObject, private MainWindowFixture {
    Q_OBJECT
private:
    QString out() const { return dir.filePath(QStringLiteral("out")); }

    // One row per category letter, each with a picture of its own colour.
    void fill(const QStringList &categories)
    {
        QList<QStringList> rows;
        for (int i = 0; i < categories.size(); ++i) {
            const QString path = dir.filePath(QStringLiteral("p%1.png").arg(i));
            TestFiles::writePicture(path, {60, 40}, Qt::red);
            rows << QStringList{QString::number(i + 1), path, categories.at(i),
                                QStringLiteral("第%1张").arg(i + 1)};
        }
        window->table()->appendRows(rows);
    }

    QStringList written() const { return QDir(out()).entryList(QDir::Files, QDir::Name); }

    int boxes(const QString &caption) const
    {
        int count = 0;
        for (const ScriptedPrompter::Call &call : prompter.calls)
            count += call.caption == caption;
        return count;
    }

    void clickPrint()
    {
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("按钮_文件夹准备打印")),
                          Qt::LeftButton);
    }

private slots:
    void init()
    {
        QVERIFY(QDir().mkpath(out()));
        for (const QString &file : written())
            QFile::remove(QDir(out()).filePath(file));
        startProgram([](AppState &program) {
            program.settings = PrintSettings::windowDefaults();
            program.settings.confirmed = 1;
            program.settings.printerName = QStringLiteral("PDF");
            program.settings.toImageFiles = 1;
        });
    }
    void cleanup() { endProgram(); }

    // Pictures that print, but with too few pixels for their cards, hold nothing up: the print
    // goes on without a question, and a window beside it names each row and its resolution.
    void warningsHoldNothingUp()
    {
        state->settings.photoArea = {0, 0, 1, 0.8f}; // 37.2 × 24.8 mm for a picture of 60 × 40
        fill({"A", "A"});
        prompter.folders = {out()};
        clickPrint();
        QCOMPARE(written().size(), 1);
        QCOMPARE(window->statusText(), QStringLiteral("打印完毕！"));
        QCOMPARE(boxes(rolesCaption) + boxes(nextJobCaption), int(prompter.calls.size()));
        auto *check = window->findChild<QDialog *>(QStringLiteral("打印前检查图片窗口"));
        QVERIFY(check && check->isVisible() && !check->isModal());
        QStringList rows;
        auto *list = check->findChild<QTreeWidget *>(QStringLiteral("列表框_检查结果"));
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows << list->topLevelItem(i)->text(0) + QLatin1Char(' ') + list->topLevelItem(i)->text(2);
        QCOMPARE(rows,
                 (QStringList{QStringLiteral("1 分辨率不足：约 40 dpi"),
                              QStringLiteral("2 分辨率不足：约 40 dpi")}));
        QVERIFY(check->findChild<QPushButton *>(QStringLiteral("按钮_关闭")));
        QVERIFY(!check->findChild<QPushButton *>(QStringLiteral("按钮_仍然打印")));
    }

    // With the program's own dialogs: the timed box before the job opens clear of the warnings
    // window that shows beside the print, where a click meant for its "关闭" would press the
    // box's "取消" and print nothing.
    void timedBoxOpensClearOfTheWarnings()
    {
        state->settings.photoArea = {0, 0, 1, 0.8f};
        fill({"A", "A"});
        window.reset();
        MainWindow own(*state); // real dialogs: no prompter handed in
        own.table()->appendRows({{"1", dir.filePath(QStringLiteral("p0.png")), "A", "甲"}});
        own.show();
        QVERIFY(QTest::qWaitForWindowExposed(&own));
        QRect warnings;
        QRect box;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            if (auto *check = own.findChild<QDialog *>(QStringLiteral("打印前检查图片窗口"));
                check && check->isVisible())
                warnings = check->frameGeometry();
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *chooser = qobject_cast<QFileDialog *>(modal)) {
                chooser->setDirectory(out());
                QMetaObject::invokeMethod(chooser, "accept");
            } else if (auto *message = qobject_cast<QMessageBox *>(modal); message && message->isVisible()) {
                if (message->windowTitle() == nextJobCaption)
                    box = message->frameGeometry();
                message->button(QMessageBox::Ok)->click();
            }
        });
        answer.start(0);
        QTest::mouseClick(own.findChild<QPushButton *>(QStringLiteral("按钮_文件夹准备打印")),
                          Qt::LeftButton);
        answer.stop();
        QVERIFY(!warnings.isEmpty());
        QVERIFY(!box.isEmpty());
        QVERIFY2(!box.intersects(warnings),
                 qPrintable(QStringLiteral("box %1,%2 %3×%4 over the warnings %5,%6 %7×%8")
                                .arg(box.x())
                                .arg(box.y())
                                .arg(box.width())
                                .arg(box.height())
                                .arg(warnings.x())
                                .arg(warnings.y())
                                .arg(warnings.width())
                                .arg(warnings.height())));
        QCOMPARE(own.statusText(), QStringLiteral("打印完毕！"));
        QCOMPARE(written().size(), 1);
    }

    // With a 份数 column the column decides, and "每张打印份数" serves the rows whose cell gives no
    // count: an empty one silently, any other ("两", "150") named by the check under a heading of
    // counts, not of cards that print without their picture.
    void copiesColumnAndCopiesEach()
    {
        fill({"A", "A", "A", "A"});
        QList<PictureTable::Column> columns = window->table()->columns();
        columns.append({QStringLiteral("份数")});
        QList<QStringList> rows = window->table()->rows();
        const QStringList counts{"", "两", "150", "3"};
        for (int i = 0; i < rows.size(); ++i)
            rows[i] << counts.at(i);
        window->table()->setTable(columns, rows);
        state->settings.copiesEach = 2;
        window->findChild<QCheckBox *>(QStringLiteral("选择框_按文件夹分类"))->setChecked(true);
        QString heading;
        QStringList lines;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            QWidget *check = QApplication::activeModalWidget();
            if (!check || check->objectName() != QStringLiteral("打印前检查图片窗口"))
                return;
            heading = check->findChild<QLabel *>(QStringLiteral("标签_检查说明"))->text();
            auto *list = check->findChild<QTreeWidget *>(QStringLiteral("列表框_检查结果"));
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                lines << list->topLevelItem(i)->text(0) + QLatin1Char(' ') + list->topLevelItem(i)->text(2);
            QTest::mouseClick(check->findChild<QPushButton *>(QStringLiteral("按钮_仍然打印")),
                              Qt::LeftButton);
        });
        answer.start(0);
        prompter.folders = {out()};
        clickPrint();
        QCOMPARE(lines,
                 (QStringList{QStringLiteral(
                                  "2 “份数”一栏的“两”不是 0 到 99 之间的整数，按“每张打印份数”打印 2 张"),
                              QStringLiteral(
                                  "3 “份数”一栏的“150”不是 0 到 99 之间的整数，按“每张打印份数”打印 2 张")}));
        QVERIFY2(heading.startsWith(QStringLiteral("2 行的“份数”不是张数，这些行按“每张打印份数”打印。")),
                 qPrintable(heading));
        QVERIFY2(!heading.contains(QStringLiteral("不能完整打印")), qPrintable(heading));
        QCOMPARE(state->currentJob.paths.size(), 2 + 2 + 2 + 3);
        QCOMPARE(window->statusText(), QStringLiteral("打印完毕！"));
    }

    // The windows, and a screen reader reading them, are answered after every card of a run, not
    // only at the end of each page: a page of large photos takes seconds to draw and write. A timer
    // of no delay runs whenever events are let through; it sees the bar at every card.
    void eventsAfterEveryCard()
    {
        fill(QStringList(8, QStringLiteral("甲")));
        state->settings.rows = state->settings.columns = 2;
        window->findChild<QCheckBox *>(QStringLiteral("选择框_按文件夹分类"))->setChecked(true);
        QList<int> seen;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (ProgressWindow *progress = progressWindow(); progress && progress->isVisible())
                if (seen.isEmpty() || seen.constLast() != progress->bar()->value())
                    seen << progress->bar()->value();
        });
        watch.start(0);
        prompter.folders = {out()};
        clickPrint();
        QCOMPARE(seen, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
        QCOMPARE(written().size(), 2);
    }

    // While the check or the run waits for a picture still being decoded on a worker, the windows
    // go on answering. The decodes are held back here, whatever the machine: the test takes all of
    // the memory decodes may use before the check (at the column roles' question) or once it is
    // done (at the timed box before the job), and gives it back from a timer, which runs only where
    // the window serves its events. Should the window not serve them, a thread gives it back after
    // a while, and the test fails.
    void eventsWhileWaitingForAPicture_data()
    {
        QTest::addColumn<QString>("heldFrom");
        QTest::newRow("the check") << rolesCaption;
        QTest::newRow("the run") << nextJobCaption;
    }
    void eventsWhileWaitingForAPicture()
    {
        QFETCH(QString, heldFrom);
        state->settings.photoArea = {0, 0, 1, 0.8f}; // the pictures are drawn: they are decoded
        fill({"A", "A", "A"});
        window->findChild<QCheckBox *>(QStringLiteral("选择框_按文件夹分类"))->setChecked(true);
        DecodingMemory &memory = DecodingMemory::shared();
        std::mutex guard;
        DecodingMemory::Admission held;
        const auto giveBack = [&] {
            const std::lock_guard<std::mutex> lock(guard);
            held.release();
        };
        bool holding = false;
        prompter.boxOpened = [&](const ScriptedPrompter::Call &call) {
            if (call.caption == heldFrom && !holding) {
                const std::lock_guard<std::mutex> lock(guard);
                held = memory.admit(memory.limit());
                holding = true;
            }
        };
        QSemaphore answered;
        std::thread fallback([&] {
            if (!answered.tryAcquire(1, 20000))
                giveBack();
        });
        int servedWhileHeld = 0;
        bool givenBackByTheWindow = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!holding || givenBackByTheWindow || memory.waiting() == 0)
                return; // no decode is held back yet
            if (++servedWhileHeld < 20)
                return;
            givenBackByTheWindow = true;
            giveBack();
            answered.release();
        });
        watch.start(0);
        prompter.folders = {out()};
        clickPrint();
        if (!givenBackByTheWindow)
            answered.release();
        fallback.join();
        QVERIFY(givenBackByTheWindow);
        QCOMPARE(written().size(), 1);
        QCOMPARE(window->statusText(), QStringLiteral("打印完毕！"));
    }

    // While a page is encoded into its image file, or a PDF document copied with its text layer,
    // the windows go on answering. The writing is held back here, whatever the machine: the test
    // keeps the output runs' writer busy from the timed box before the job, and frees it from a
    // timer, which runs only where the window serves its events; should the window not serve
    // them, a thread frees it after a while, and the test fails.
    void eventsWhileAPageIsWritten_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::newRow("image file") << false;
        QTest::newRow("PDF file") << true;
    }
    void eventsWhileAPageIsWritten()
    {
        QFETCH(bool, pdf);
        fill({"A"});
        if (pdf) {
            state->settings.toImageFiles = 0;
            state->settings.printerName = QStringLiteral("PDF 文件");
        }
        QSemaphore free;
        bool busy = false;
        prompter.boxOpened = [&](const ScriptedPrompter::Call &call) {
            if (call.caption == nextJobCaption && !busy) {
                busy = true;
                outputThread().start([&free] { free.tryAcquire(1, 20000); });
            }
        };
        int servedWhileBusy = 0;
        bool freedByTheWindow = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            ProgressWindow *progress = progressWindow();
            if (!busy || freedByTheWindow || !progress || progress->bar()->value() < 1
                || !written().isEmpty())
                return; // the card is not drawn yet, or its page is written
            if (++servedWhileBusy < 20)
                return;
            freedByTheWindow = true;
            free.release();
        });
        watch.start(0);
        prompter.folders = {out()};
        clickPrint();
        QVERIFY(freedByTheWindow);
        QCOMPARE(written().size(), 1);
        QCOMPARE(window->statusText(), QStringLiteral("打印完毕！"));
        outputThread().waitForDone();
    }

    // However the user leaves a request, it ends with a status of its own, never with the
    // "正在打印" of the work it had begun: Cancel in the column roles' question, in the timed box
    // before the first job, or in the folder chooser.
    void cancelledRequestSaysSo_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("folders");
        QTest::addColumn<int>("written");
        QTest::newRow("the column roles") << QList<int>{TimedBoxResult::Cancel} << 1 << 0;
        QTest::newRow("the first job") << QList<int>{TimedBoxResult::Ok, TimedBoxResult::Cancel} << 1 << 0;
        QTest::newRow("no folder chosen") << QList<int>{TimedBoxResult::Ok} << 0 << 0;
    }
    void cancelledRequestSaysSo()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, folders);
        QFETCH(int, written);
        fill({"A", "B", "C"});
        window->findChild<QCheckBox *>(QStringLiteral("选择框_按文件夹分类"))->setChecked(true);
        prompter.answers = answers;
        prompter.folders = QStringList(folders, out());
        clickPrint();
        QCOMPARE(this->written().size(), written);
        QCOMPARE(window->statusText(), QStringLiteral("打印已取消"));
        QVERIFY(!state->busy);
    }

    // The folder is asked for once a request, however many jobs it has: 26 pupils by page on 2 × 2
    // pages are 7 jobs, each its file in the one folder; and 5 PDF files likewise. A printer keeps
    // one document per job.
    void folderAskedOncePerRequest_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::newRow("image files") << false;
        QTest::newRow("PDF files") << true;
    }
    void folderAskedOncePerRequest()
    {
        QFETCH(bool, pdf);
        fill(QStringList(pdf ? 17 : 26, QStringLiteral("甲")));
        state->settings.rows = state->settings.columns = 2;
        if (pdf) {
            state->settings.toImageFiles = 0;
            state->settings.printerName = QStringLiteral("PDF 文件");
        }
        prompter.folders = QStringList(10, out());
        clickPrint();
        QCOMPARE(prompter.folderTitles.size(), 1);
        QCOMPARE(boxes(nextJobCaption), pdf ? 5 : 7);
        QCOMPARE(written().size(), pdf ? 5 : 7);
        QCOMPARE(window->statusText(), QStringLiteral("打印完毕！"));
    }

    // Runs of equal categories are jobs of their own, each on pages of its own.
    void groupsByCategory()
    {
        fill({"A", "A", "B", "A"});
        window->findChild<QCheckBox *>(QStringLiteral("选择框_按文件夹分类"))->setChecked(true);
        window->findChild<QLineEdit *>(QStringLiteral("编辑框_页眉"))->setText(QStringLiteral("&F班"));
        prompter.folders = QStringList(3, out());
        clickPrint();
        QCOMPARE(written().size(), 3);
        QCOMPARE(boxes(rolesCaption), 1);
        QVERIFY(prompter.calls.at(0).message.startsWith(QStringLiteral("〖图片的分类〗在第 3 列；")));
        QCOMPARE(boxes(nextJobCaption), 3);
        QCOMPARE(prompter.folderTitles.value(0), QStringLiteral("请选择要保存的文件夹，文件名电脑自动起："));
        QCOMPARE(state->currentJob.paths.size(), 1);
        QCOMPARE(state->currentJob.header, QStringLiteral("A班"));
        QCOMPARE(window->statusText(), QStringLiteral("打印完毕！"));
        QCOMPARE(state->settings.confirmed, 0);
        QVERIFY(!state->busy);
        QVERIFY(!progressWindow()); // closed again
    }

    // "准备打印" straight after a list is loaded opens the settings window with the list's first
    // rows, as "预览与设置" does: its card is laid out for the first caption, and the pages are
    // those printed after "预览与设置" (not captions 0.3 mm high, covered by the next row).
    void printingStraightAfterLoadingLaysOutTheCard()
    {
        const auto confirmSettings = [this](QTimer &timer) {
            connect(&timer, &QTimer::timeout, this, [] {
                QWidget *settings = QApplication::activeModalWidget();
                if (!settings || settings->objectName() != QStringLiteral("打印机设置窗口"))
                    return;
                settings->findChild<QCheckBox *>(QStringLiteral("选择框_打印到图片文件"))->setChecked(true);
                QTest::mouseClick(settings->findChild<QPushButton *>(QStringLiteral("按钮_确定")),
                                  Qt::LeftButton);
            });
            timer.start(10);
        };
        QStringList pages[2];
        for (const bool previewFirst : {false, true}) {
            init();
            state->settings.confirmed = 0;
            fill(QStringList(12, QStringLiteral("A")));
            QTimer confirm;
            confirmSettings(confirm);
            if (previewFirst)
                QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("按钮_打印预览")),
                                  Qt::LeftButton);
            prompter.folders = {out()};
            clickPrint();
            QCOMPARE(written().size(), 1);
            pages[previewFirst] = TestFiles::pageHashes(out());
        }
        QCOMPARE(pages[0], pages[1]);
    }

    // The settings window that a job opens (no printer chosen yet) may change how pictures are
    // drawn: the list is checked again for the new settings before anything is put out. Here a
    // photo that fits the limits when scaled into its card is too large at its own size (fit 2).
    void settingsChangedAfterTheCheckAreCheckedAgain()
    {
        const QString photo = dir.filePath(QStringLiteral("大.jpg"));
        QVERIFY(ProblemPictures::write(photo, ProblemPictures::jpegBytes({9000, 8000})));
        window->table()->appendRows(
            {{QStringLiteral("1"), photo, QStringLiteral("A"), QStringLiteral("大")}});
        state->settings.printerName.clear();
        const int limit = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(200); // 9000 × 8000 at four bytes is 275 MB
        const auto restore = qScopeGuard([&] { QImageReader::setAllocationLimit(limit); });
        QStringList seen;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || seen.contains(modal->objectName()))
                return;
            seen << modal->objectName();
            if (modal->objectName() == QStringLiteral("打印机设置窗口")) {
                modal->findChild<QComboBox *>(QStringLiteral("组合框_照片打印方式"))->setCurrentIndex(2);
                modal->findChild<QComboBox *>(QStringLiteral("组合框_图片优化比率"))->setCurrentIndex(0);
                modal->findChild<QCheckBox *>(QStringLiteral("选择框_打印到图片文件"))->setChecked(true);
                QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("按钮_确定")),
                                  Qt::LeftButton);
            } else if (modal->objectName() == QStringLiteral("打印前检查图片窗口")) {
                QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("按钮_取消")),
                                  Qt::LeftButton);
            }
        });
        answer.start(10);
        prompter.folders = {out()};
        clickPrint();
        QCOMPARE(seen, (QStringList{QStringLiteral("打印机设置窗口"), QStringLiteral("打印前检查图片窗口")}));
        QVERIFY(written().isEmpty());
        QCOMPARE(window->statusText(), QStringLiteral("打印已取消"));
    }

    // A long check shows its progress, counting the pictures, and the window answers meanwhile;
    // the progress window is closed when it ends. The check's clock is the test's: each picture
    // checked takes 50 ms of it, whatever the machine's speed, so the window shows at the 7th
    // picture (300 ms in) and is told again at every second one (each 100 ms), letting the
    // window's events through each time.
    void longCheckShowsItsProgress()
    {
        const QString photo = dir.filePath(QStringLiteral("照片.jpg"));
        QVERIFY(TestFiles::writePicture(photo, {800, 600}, Qt::darkGreen));
        QList<QStringList> rows;
        for (int i = 0; i < 40; ++i) {
            const QString path = dir.filePath(QStringLiteral("照片%1.jpg").arg(i));
            QVERIFY(QFile::copy(photo, path));
            rows << QStringList{QString::number(i + 1), path, QStringLiteral("A"), QString()};
        }
        window->table()->appendRows(rows);
        state->settings.photoArea = {0, 0, 1, 0.8f}; // pictures drawn somewhere: they are checked
        window->setCheckClock([now = qint64(0)]() mutable { return now += 50; });
        QList<int> answered; // the bar's position each time the window's timer ran during the check
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            // Each position once: the window also answers while the check waits for a picture.
            if (ProgressWindow *progress = progressWindow(); progress && progress->isVisible()
                && progress->bar()->maximum() == 40
                && (answered.isEmpty() || answered.constLast() != progress->bar()->value()))
                answered << progress->bar()->value();
        });
        watch.start(0); // runs whenever events are let through
        prompter.folders = {out()};
        clickPrint();
        QList<int> expected;
        for (int checked = 7; checked < 40; checked += 2)
            expected << checked;
        QCOMPARE(answered, expected);
        QCOMPARE(written().size(), 2); // both pages, into the one folder chosen
        QVERIFY(!progressWindow());
    }

    // "PDF 文件" in the printer list: one PDF per job in the chosen folder, nothing printed.
    void pdfFilesInsteadOfPaper()
    {
        fill({"A", "A", "B"});
        window->findChild<QCheckBox *>(QStringLiteral("选择框_按文件夹分类"))->setChecked(true);
        state->settings.toImageFiles = 0;
        state->settings.printerName = QStringLiteral("PDF 文件");
        prompter.folders = QStringList(2, out());
        clickPrint();
        QCOMPARE(written().size(), 2);
        for (const QString &file : written())
            QVERIFY2(file.endsWith(QLatin1String(".pdf")), qPrintable(file));
        QCOMPARE(window->statusText(), QStringLiteral("打印完毕！"));
    }

    // Cancel in the timed box before the second group: only the first is put out, and the
    // request says it was cancelled rather than "正在打印" for good.
    void cancelBeforeTheSecondJob()
    {
        fill({"A", "B", "C"});
        window->findChild<QCheckBox *>(QStringLiteral("选择框_按文件夹分类"))->setChecked(true);
        prompter.answers = {TimedBoxResult::Ok, TimedBoxResult::TimedOut, TimedBoxResult::Cancel};
        prompter.folders = QStringList(3, out());
        clickPrint();
        QCOMPARE(written().size(), 1);
        QCOMPARE(window->statusText(), QStringLiteral("打印已取消"));
        QCOMPARE(state->settings.confirmed, 1);
    }

    // Before any paper is used: the rows whose pictures will not print whole are listed with
    // their row, path and reason, before the first question about a job. Double-clicking a line
    // selects its row in the list; "取消" leaves everything as it was, "仍然打印" prints.
    void checkBeforePrinting()
    {
        const QList<ProblemPictures::Row> rows = ProblemPictures::make(dir.filePath(QStringLiteral("检查")));
        state->settings.photoArea = {0, 0, 1, 0.8f};        // pictures are drawn, so read
        state->settings.rows = state->settings.columns = 6; // every row on one page, one job
        window->table()->importBlock(TableText::parse(ProblemPictures::tableText(rows)));
        QStringList expected;
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (!rows.at(i).reason.isEmpty())
                expected << QStringLiteral("%1|%2|%3").arg(i + 1).arg(rows.at(i).path, rows.at(i).reason);

        for (const bool printAnyway : {false, true}) {
            QStringList shown;
            int selected = -1;
            QTimer answer;
            connect(&answer, &QTimer::timeout, this, [&] {
                auto *check = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                if (!check || check->objectName() != QStringLiteral("打印前检查图片窗口"))
                    return;
                auto *list = check->findChild<QTreeWidget *>(QStringLiteral("列表框_检查结果"));
                if (list->visualItemRect(list->topLevelItem(4)).isEmpty())
                    return; // not laid out yet
                answer.stop();
                for (int i = 0; i < list->topLevelItemCount(); ++i) {
                    const QTreeWidgetItem *item = list->topLevelItem(i);
                    shown << QStringLiteral("%1|%2|%3").arg(item->text(0), item->text(1), item->text(2));
                }
                // The line of the half JPEG, row 5: double-clicked, as a user looks it up.
                QTreeWidgetItem *line = list->topLevelItem(4);
                const QRect where = list->visualItemRect(line);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, where.center());
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, where.center());
                selected = window->table()->selectedRow();
                const char16_t *button = printAnyway ? u"按钮_仍然打印" : u"按钮_取消";
                QTest::mouseClick(check->findChild<QPushButton *>(QString::fromUtf16(button)),
                                  Qt::LeftButton);
            });
            answer.start(10);
            prompter.calls.clear();
            prompter.folders = {out()};
            clickPrint();
            QCOMPARE(shown, expected);
            QCOMPARE(selected, 4);
            QCOMPARE(boxes(rolesCaption), 1);
            if (!printAnyway) {
                QCOMPARE(boxes(nextJobCaption), 0); // nothing asked, nothing put out
                QVERIFY(written().isEmpty());
                QCOMPARE(window->statusText(), QStringLiteral("打印已取消"));
                QCOMPARE(state->settings.confirmed, 1);
            } else {
                QCOMPARE(boxes(nextJobCaption), 1);
                QCOMPARE(written().size(), 1);
                QCOMPARE(window->statusText(), QStringLiteral("打印完毕！"));
            }
        }
    }

    // A job that went wrong is named at the end of the request, whatever ends it: the next job's
    // "正在打印" does not make it vanish, nor does a Cancel in the timed box. The folder chosen
    // (here a file) serves every job of the request.
    void failedJobIsToldAtTheEnd_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("ending");
        QTest::newRow("every job tried") << QList<int>{TimedBoxResult::Ok} << QString();
        QTest::newRow("cancelled after the failure")
            << QList<int>{TimedBoxResult::Ok, TimedBoxResult::TimedOut, TimedBoxResult::Cancel}
            << QStringLiteral("打印已取消。");
    }
    void failedJobIsToldAtTheEnd()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QString, ending);
        fill({"A", "B", "C"});
        window->findChild<QCheckBox *>(QStringLiteral("选择框_按文件夹分类"))->setChecked(true);
        const QString notAFolder = dir.filePath(QStringLiteral("p0.png"));
        prompter.answers = answers;
        prompter.folders = {notAFolder, out(), out()};
        clickPrint();
        QVERIFY(written().isEmpty());
        QCOMPARE(prompter.folderTitles.size(), 1);
        QCOMPARE(
            window->statusText(),
            ending
                + QStringLiteral(
                      "打印结束，但有作业没有完成：1 页没有写入（无法在文件夹“%1”中创建文件：不是文件夹）")
                      .arg(notAFolder));
    }

    // Closing the settings window that a job opened (no printer chosen yet) ends the request with
    // "用户中断打印。", by category and by page alike.
    void closedSettingsWindowInterrupts_data()
    {
        QTest::addColumn<bool>("byCategory");
        QTest::newRow("by category") << true;
        QTest::newRow("by page") << false;
    }
    void closedSettingsWindowInterrupts()
    {
        QFETCH(bool, byCategory);
        fill(QStringList{"A", "B"} + QStringList(25, QStringLiteral("B")));
        window->findChild<QCheckBox *>(QStringLiteral("选择框_按文件夹分类"))->setChecked(byCategory);
        state->settings.printerName.clear();
        prompter.folders = QStringList(3, out());
        int closed = 0;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (QWidget *settings = QApplication::activeModalWidget();
                settings && settings->objectName() == QStringLiteral("打印机设置窗口")) {
                settings->close(); // its title-bar button: nothing is confirmed
                ++closed;
            }
        });
        closer.start(10);
        clickPrint();
        QCOMPARE(closed, 1);
        QCOMPARE(window->statusText(), QStringLiteral("用户中断打印。"));
        QVERIFY(written().isEmpty());
        QCOMPARE(state->settings.confirmed, 0);
    }

    // 26 rows on 5 × 5 pages: two jobs numbered across the table.
    void pagesAreJobs()
    {
        QStringList categories(26, QStringLiteral("甲"));
        categories[25] = QStringLiteral("乙");
        fill(categories);
        window->findChild<QLineEdit *>(QStringLiteral("编辑框_页眉"))->setText(QStringLiteral("&p/&A &f"));
        prompter.folders = QStringList(2, out());
        clickPrint();
        QCOMPARE(written().size(), 2);
        QVERIFY(prompter.calls.at(0).message.startsWith(QStringLiteral("所有图片不分类打印。")));
        QCOMPARE(state->currentJob.header, QStringLiteral("2/2 乙"));
        QCOMPARE(window->statusText(), QStringLiteral("打印完毕！"));
    }

    // "准备打印" is refused while a search runs (here as its first rows arrive) and while a run
    // lets events through between its pages; the run goes on to its end.
    void refusedWhileSearchingOrPrinting()
    {
        const QString photos = dir.filePath(QStringLiteral("搜索"));
        QVERIFY(TestFiles::writePicture(photos + QStringLiteral("/a.bmp"), {20, 20}, Qt::red));
        QVERIFY(TestFiles::writePicture(photos + QStringLiteral("/子/b.bmp"), {20, 20}, Qt::red));
        window->folderTree()->setSearchFolder(photos);
        window->findChild<QCheckBox *>(QStringLiteral("选择框_包括文件夹"))->setChecked(true);
        bool clicked = false;
        const auto once = connect(window->table(), &QAbstractItemModel::rowsInserted, this, [&] {
            if (!clicked) {
                clicked = true;
                clickPrint();
            }
        });
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("按钮_文件夹搜索")),
                          Qt::LeftButton);
        disconnect(once);
        QVERIFY(clicked);
        QCOMPARE(prompter.calls.size(), 1);
        QCOMPARE(prompter.calls.at(0).caption, QStringLiteral("你性子太急了！"));
        QCOMPARE(prompter.calls.at(0).message, QStringLiteral("搜索还未完成，此时打印是不是太早了点？"));
        QCOMPARE(window->table()->rowCount(), 2); // the search went on

        prompter = ScriptedPrompter{};
        window->table()->clearRows();
        fill(QStringList(80, QStringLiteral("甲")));
        window->findChild<QCheckBox *>(QStringLiteral("选择框_按文件夹分类"))->setChecked(true);
        prompter.folders = {out()};
        QString statusMeanwhile;
        qsizetype questionsMeanwhile = -1;
        QTimer again;
        connect(&again, &QTimer::timeout, this, [&] {
            ProgressWindow *progress = progressWindow();
            if (!statusMeanwhile.isNull() || !progress || progress->bar()->value() < 25)
                return; // clicked already, or the first page is not finished yet
            const qsizetype asked = prompter.calls.size();
            clickPrint();
            statusMeanwhile = window->statusText();
            questionsMeanwhile = prompter.calls.size() - asked;
        });
        again.start(0);
        clickPrint();
        QCOMPARE(statusMeanwhile, QStringLiteral("正在打印或输出，请等它完成后再打印。"));
        QCOMPARE(questionsMeanwhile, 0);
        QCOMPARE(prompter.folderTitles.size(), 1);
        QCOMPARE(written().size(), 4);
        QCOMPARE(window->statusText(), QStringLiteral("打印完毕！"));
        QVERIFY(!state->busy);
    }

    // A printer that is not there is named in the status bar; the run ends and tidies up.
    void missingPrinterIsTold()
    {
        fill({"A", "B"});
        state->settings.toImageFiles = 0;
        state->settings.printerName = QStringLiteral("不存在的打印机");
        clickPrint();
        QVERIFY2(window->statusText().contains(QStringLiteral("“不存在的打印机”")),
                 qPrintable(window->statusText()));
        QVERIFY(!progressWindow());
        QVERIFY(!state->busy);
    }

    // Three categories on the test printer: three documents, each with its own pages.
    void printsEachCategoryAsADocument()
    {
        if (TestPrinter::name().isEmpty())
            QSKIP("no test printer (./test starts one)");
        QStringList categories(27, QStringLiteral("一班"));
        categories.append(QStringList(3, QStringLiteral("二班")));
        categories.append(QStringLiteral("三班"));
        fill(categories);
        window->findChild<QCheckBox *>(QStringLiteral("选择框_按文件夹分类"))->setChecked(true);
        state->settings.toImageFiles = 0;
        state->settings.printerName = TestPrinter::name();
        const qsizetype before = TestPrinter::pageLog().size();
        clickPrint();
        QCOMPARE(window->statusText(), QStringLiteral("打印完毕！"));
        const QStringList log = TestPrinter::waitForPageLog(before + 3);
        QCOMPARE(log.size(), before + 3);
        QList<int> sheets;
        for (const QString &line : log.mid(before)) {
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral(" total (\\d+) "))
                                                  .match(line);
            sheets << m.captured(1).toInt();
            QVERIFY2(line.contains(QStringLiteral("_宽高：2100×2970，方向：0-")), qPrintable(line));
        }
        QCOMPARE(sheets, (QList<int>{2, 1, 1}));
    }

    // "取消打印" in the progress window during a real printer run: the document never reaches
    // the printer, and the request ends.
    void cancelledDocumentIsNotPrinted()
    {
        if (TestPrinter::name().isEmpty())
            QSKIP("no test printer (./test starts one)");
        fill(QStringList(80, QStringLiteral("甲")));
        window->findChild<QCheckBox *>(QStringLiteral("选择框_按文件夹分类"))->setChecked(true);
        state->settings.toImageFiles = 0;
        state->settings.printerName = TestPrinter::name();
        const qsizetype before = TestPrinter::pageLog().size();
        QString document; // its name, as the progress window shows it when it is cancelled
        QTimer canceller;
        connect(&canceller, &QTimer::timeout, this, [&] {
            ProgressWindow *progress = progressWindow();
            auto *cancel = progress ? progress->findChild<QPushButton *>(QStringLiteral("按钮_取消打印"))
                                    : nullptr;
            if (document.isNull() && cancel && cancel->isVisible() && progress->bar()->value() >= 25) {
                document = progress->findChild<QLabel *>(QStringLiteral("标签_打印文档"))
                               ->text()
                               .section(QStringLiteral("  第 "), 0, 0);
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
        });
        canceller.start(0);
        clickPrint();
        QVERIFY(!document.isEmpty());
        QVERIFY(!state->busy);
        // Anything of it the queue had would come out before a marker sent now.
        const QString marker = TestPrinter::markerTitle();
        QVERIFY(TestPrinter::sendMarker(TestPrinter::name(), marker));
        const QStringList log = TestPrinter::waitForDocument(marker).mid(before);
        QVERIFY2(std::any_of(log.begin(), log.end(),
                             [&](const QString &line) { return TestPrinter::isDocument(line, marker); }),
                 "the marker did not come out");
        for (const QString &line : log)
            QVERIFY2(!TestPrinter::isDocument(line, document), qPrintable(line));
    }

    // A queue that takes no more jobs: the document waits, the progress window says so and still
    // answers, and its "取消打印" withdraws the waiting document; nothing of it reaches the printer.
    void fullQueueWaitsAndCanBeCancelled()
    {
        if (TestPrinter::name().isEmpty())
            QSKIP("no test printer (./test starts one)");
        TestPrinter::Server server(1);
        QVERIFY(server.running());
        QVERIFY(server.pause());
        cupsSetServer(server.socket().toUtf8().constData());
        const auto back = qScopeGuard([] { cupsSetServer(nullptr); });

        fill(QStringList(35, QStringLiteral("甲"))); // two pages, each a document
        state->settings.toImageFiles = 0;
        state->settings.printerName = QStringLiteral("PDF");
        QString waiting;
        QStringList documents; // their names, as the progress window shows them
        QTimer canceller;
        connect(&canceller, &QTimer::timeout, this, [&] {
            ProgressWindow *progress = progressWindow();
            auto *line = progress ? progress->findChild<QLabel *>(QStringLiteral("标签_打印文档")) : nullptr;
            if (!line || !line->isVisible())
                return;
            if (const QString name = line->text().section(QStringLiteral("  第 "), 0, 0);
                line->text().contains(QStringLiteral("  第 ")) && !documents.contains(name))
                documents << name;
            if (waiting.isEmpty() && line->text().contains(QStringLiteral("队列已满"))) {
                waiting = line->toolTip();
                QTest::mouseClick(progress->findChild<QPushButton *>(QStringLiteral("按钮_取消打印")),
                                  Qt::LeftButton);
            }
        });
        canceller.start(0); // runs whenever the run lets events through
        clickPrint();
        QVERIFY2(waiting.startsWith(QStringLiteral("打印机“PDF”的队列已满")), qPrintable(waiting));
        QCOMPARE(documents.size(), 2);
        QVERIFY(!state->busy);
        QVERIFY(server.resume());
        // The queue takes one job at a time: the marker goes once the first document is out, and
        // anything of the second that the queue had would come out before it.
        QCOMPARE(server.waitForPageLog(1).size(), 1);
        const QString marker = TestPrinter::markerTitle();
        QVERIFY(TestPrinter::sendMarker(QStringLiteral("PDF"), marker, server.environment()));
        const QStringList log = server.waitForPageLog(2);
        QCOMPARE(log.size(), 2);
        QVERIFY2(TestPrinter::isDocument(log.at(0), documents.at(0)), qPrintable(log.at(0)));
        QVERIFY2(TestPrinter::isDocument(log.at(1), marker), qPrintable(log.at(1)));
    }

    // "隐藏" during a run only hides the progress window: every page is still written.
    void hidingGoesOn()
    {
        fill(QStringList(80, QStringLiteral("甲")));
        window->findChild<QCheckBox *>(QStringLiteral("选择框_按文件夹分类"))->setChecked(true);
        prompter.folders = {out()};
        bool hidden = false;
        QTimer hider;
        connect(&hider, &QTimer::timeout, this, [&] {
            ProgressWindow *progress = progressWindow();
            if (!hidden && progress && progress->isVisible() && progress->bar()->value() >= 25) {
                QTest::mouseClick(progress->findChild<QPushButton *>(QStringLiteral("按钮_隐藏")),
                                  Qt::LeftButton);
                hidden = !progress->isVisible();
            }
        });
        hider.start(0);
        clickPrint();
        QVERIFY(hidden);
        QCOMPARE(written().size(), 4);
        QCOMPARE(window->statusText(), QStringLiteral("打印完毕！"));
    }

    // Closing the program during a run ends it at the next page; the pages written are whole.
    void quittingEndsTheRun()
    {
        fill(QStringList(80, QStringLiteral("甲")));
        window->findChild<QCheckBox *>(QStringLiteral("选择框_按文件夹分类"))->setChecked(true);
        prompter.folders = {out()};
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [this] {
            if (ProgressWindow *progress = progressWindow(); progress && progress->bar()->value() >= 25)
                window->close();
        });
        closer.start(0);
        clickPrint();
        QVERIFY(state->quitting);
        QVERIFY(written().size() >= 1 && written().size() < 4);
        for (const QString &file : written())
            QVERIFY(!QImage(QDir(out()).filePath(file)).isNull());
        QVERIFY(!state->busy);
    }
};

QUILLMERE_TEST(MainWindowPrintTest)
#include "MainWindowPrintTest.moc"
