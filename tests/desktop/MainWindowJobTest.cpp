#include "common/MainWindowFixture.h"
#include "common/TestFiles.h"
#include "common/TestRegistry.h"
#include "common/WidgetText.h"
#include "core/AppState.h"
#include "core/PictureTable.h"
#include "desktop/JobSettings.h"
#include "desktop/MainWindow.h"
#include "desktop/settings/PrintSettingsWindow.h"
#include "desktop/widgets/PictureListView.h"
#include "jobs/SavedJob.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const QString rolesCaption = QStringLiteral("你确定你刚才的输入吗？");
const QString jobFilter = QStringLiteral("Quillmere 作业（*.qmjob） (*.qmjob)");

} // namespace

// Job files through the main window as a user works with them: the table menu and its
// shortcuts, the command line and drops; questions answered by the scripted prompter, the
// settings window by a click from a timer.
class MainWindowJobTest : public QObject, private MainWindowFixture {
    Q_OBJECT
private:
    QString folder() const { return dir.filePath(QStringLiteral("班级")); }
    QString jobPath() const { return folder() + QStringLiteral("/名单.qmjob"); }

    // The program as at start-up.
    void restart()
    {
        startProgram();
        window->show();
        window->activateWindow();
    }

    // Rows of two classes, each with a picture of its own colour in the job's folder.
    void fill(int count)
    {
        QList<QStringList> rows;
        for (int i = 0; i < count; ++i) {
            const QString picture = folder() + QStringLiteral("/照片/学生%1.png").arg(i);
            TestFiles::writePicture(picture, {40 + i, 60}, QColor::fromHsv(i * 40 % 360, 200, 220));
            rows << QStringList{QString::number(i + 1), picture,
                                i < count / 2 ? QStringLiteral("一班") : QStringLiteral("二班"),
                                QStringLiteral("学生%1").arg(i)};
        }
        window->table()->appendRows(rows);
    }

    // Settings as the window would have confirmed them, each unlike its initial value.
    void confirmSettings()
    {
        PrintSettings &s = state->settings;
        s = PrintSettings::windowDefaults();
        s.printerName = QStringLiteral("PDF 文件");
        s.rows = 2;
        s.columns = 3;
        s.fitMode = 5;
        s.orientation = 1;
        s.copies = 3;
        s.marginTop = 125;
        s.toImageFiles = 1;
        s.imageFormat = 5;
        s.captionAlign = 2;
        s.bodyFont = {0, 1, 0, 0, 0, 14, QStringLiteral("楷体")};
        s.photoArea = {0.05f, 0, 0.9f, 0.75f};
        s.textArea = {0, 0.75f, 1, 0.25f};
        state->cardTemplate = {s.photoArea, s.textArea};
        window->desktopState().templateApplied = true;
    }

    void setPrintGroup()
    {
        control<QLineEdit>(u"编辑框_页眉")->setText(QStringLiteral("&f 第&p页 共&a页"));
        control<QLineEdit>(u"编辑框_页脚")->setText(QStringLiteral("毕业照"));
        control<QLineEdit>(u"编辑框_图片说明列")->setText(QStringLiteral("4,3"));
        control<QCheckBox>(u"选择框_按文件夹分类")->setChecked(true);
    }

    // A shortcut of the main window, pressed while it is the active window (as it is again
    // after a print's progress window has closed).
    void pressKey(Qt::Key key)
    {
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the main window is not active");
        QTest::keyClick(window->listView(), key, Qt::ControlModifier);
    }

    void click(const char16_t *name) { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void init()
    {
        restart();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void cleanup()
    {
        endProgram();
        QDir(folder()).removeRecursively();
    }

    // Ctrl+S writes the list, the print group and the settings into the named file, ".qmjob"
    // added; Ctrl+O in the program's next run brings all of it back, the settings as if the
    // settings window had been confirmed with them. The next save starts at the job opened.
    void savedAndOpenedAgain()
    {
        fill(4);
        setPrintGroup();
        confirmSettings();
        state->settings.confirmed = 0; // after a print, as it stands
        const QList<QStringList> rows = window->table()->rows();
        const QList<PictureTable::Column> columns = window->table()->columns();
        const ColumnRoles roles = window->columnRoles();
        const PrintSettings settings = state->settings;

        prompter.savedFiles = {folder() + QStringLiteral("/名单")};
        pressKey(Qt::Key_S);
        QCOMPARE(prompter.fileTitles, QStringList{QStringLiteral("保存作业|") + jobFilter});
        QCOMPARE(prompter.saveStarts, QStringList{QString()});
        QVERIFY(QFileInfo(jobPath()).isFile());
        QCOMPARE(window->statusText(), QStringLiteral("作业已保存到“%1”。").arg(jobPath()));

        restart();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        prompter.files = {jobPath()};
        pressKey(Qt::Key_O);
        QCOMPARE(prompter.fileTitles, QStringList{QStringLiteral("打开作业|") + jobFilter});
        QVERIFY(prompter.calls.isEmpty()); // an empty list is replaced without a question
        QCOMPARE(window->table()->rows(), rows);
        QCOMPARE(window->table()->columns(), columns);
        QCOMPARE(window->columnRoles(), roles);
        QCOMPARE(control<QLineEdit>(u"编辑框_页眉")->text(), QStringLiteral("&f 第&p页 共&a页"));
        QCOMPARE(control<QLineEdit>(u"编辑框_页脚")->text(), QStringLiteral("毕业照"));
        PrintSettings confirmed = settings;
        confirmed.confirmed = 1;
        confirmed.systemDefaultPrinter = state->settings.systemDefaultPrinter;
        QCOMPARE(state->settings, confirmed);
        QVERIFY(window->desktopState().templateApplied);
        QCOMPARE(state->cardTemplate, (CardTemplate{settings.photoArea, settings.textArea}));
        QCOMPARE(window->statusText(), QStringLiteral("已打开作业“%1”：4 行。").arg(jobPath()));

        prompter.savedFiles.clear();
        pressKey(Qt::Key_S); // cancelled in the chooser
        QCOMPARE(prompter.saveStarts, QStringList{jobPath()});
    }

    // A job opened through a link is saved again into the job itself: the next save starts
    // there, and a link would be refused.
    void openedThroughALinkIsSavedIntoItself()
    {
        fill(2);
        prompter.savedFiles = {folder() + QStringLiteral("/名单")};
        pressKey(Qt::Key_S);
        QVERIFY(QFileInfo(jobPath()).isFile());
        const QString link = dir.filePath(QStringLiteral("链接.qmjob"));
        QFile::remove(link);
        QVERIFY(QFile::link(jobPath(), link));
        restart();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        prompter.files = {link};
        pressKey(Qt::Key_O);
        QCOMPARE(window->table()->rowCount(), 2);
        prompter.saveStarts.clear();
        prompter.savedFiles = {jobPath()};
        pressKey(Qt::Key_S);
        QCOMPARE(prompter.saveStarts, QStringList{jobPath()});
        QCOMPARE(window->statusText(), QStringLiteral("作业已保存到“%1”。").arg(jobPath()));
        QVERIFY(QFileInfo(link).isSymLink());
    }

    // The next "预览与设置" opens the settings window filled from the job, the copies and the
    // picture format too; "准备打印" there untouched keeps every value of the job.
    void openedJobFillsTheSettingsWindow()
    {
        fill(2);
        confirmSettings();
        QCOMPARE(JobSettings::fromProgram(*state, window->desktopState(), *window->table(),
                                          window->columnRoles(), QString(), QString())
                     .save(jobPath()),
                 QString());
        restart();
        QVERIFY(window->openJobFile(jobPath()));
        const PrintSettings opened = state->settings;

        QStringList shown;
        QTimer::singleShot(0, this, [&] {
            auto *settings = qobject_cast<PrintSettingsWindow *>(QApplication::activeModalWidget());
            if (!settings)
                return;
            for (const char16_t *name :
                 {u"编辑框_行数", u"编辑框_列数", u"编辑框_上边距", u"编辑框_打印份数", u"组合框_图片格式",
                  u"组合框_照片打印方式", u"组合框_正文对齐方式", u"组合框_打印机列表"}) {
                QWidget *box = settings->findChild<QWidget *>(QString::fromUtf16(name));
                QString text = textOf(box);
                if (auto *list = qobject_cast<QComboBox *>(box))
                    text = list->currentText();
                shown << text;
            }
            shown << QString::number(
                settings->findChild<QRadioButton *>(QStringLiteral("单选框_横向打印"))->isChecked());
            shown << QString::number(
                settings->findChild<QCheckBox *>(QStringLiteral("选择框_打印到图片文件"))->isChecked());
            QTest::mouseClick(settings->findChild<QPushButton *>(QStringLiteral("按钮_确定")),
                              Qt::LeftButton);
        });
        click(u"按钮_打印预览");
        QCOMPARE(prompter.calls.value(0).caption, rolesCaption);
        QCOMPARE(shown,
                 (QStringList{"2", "3", "12.5", "3", "png格式", "5：按比例裁剪布满照片区", "2：右对齐",
                              "PDF 文件", "1", "1"}));
        PrintSettings kept = opened;
        kept.systemDefaultPrinter = state->settings.systemDefaultPrinter; // the window asks the system
        QCOMPARE(state->settings, kept);
        QVERIFY(!window->jobSettings().fromJobFile());
    }

    // Printed from an opened job, without the settings window, only the column roles confirmed:
    // the pages are exactly those printed before it was saved.
    void reopenedJobPrintsTheSamePages()
    {
        fill(13);
        setPrintGroup();
        confirmSettings();
        state->settings.confirmed = 1;
        state->settings.imageFormat = 1; // BMP: what is compared is what was drawn
        const QString before = dir.filePath(QStringLiteral("之前"));
        const QString after = dir.filePath(QStringLiteral("之后"));
        QVERIFY(QDir().mkpath(before) && QDir().mkpath(after));
        prompter.folders = QStringList(2, before);
        click(u"按钮_文件夹准备打印");
        QCOMPARE(window->statusText(), QStringLiteral("打印完毕！"));
        prompter.savedFiles = {jobPath()};
        pressKey(Qt::Key_S);

        restart();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        prompter.files = {jobPath()};
        pressKey(Qt::Key_O);
        prompter.folders = QStringList(2, after);
        int settingsWindows = 0;
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, this, [&] {
            if (auto *settings = qobject_cast<PrintSettingsWindow *>(QApplication::activeModalWidget())) {
                ++settingsWindows;
                settings->close();
            }
        });
        watcher.start(10);
        click(u"按钮_文件夹准备打印");
        QCOMPARE(settingsWindows, 0);
        QCOMPARE(prompter.calls.value(0).caption, rolesCaption);
        QCOMPARE(window->statusText(), QStringLiteral("打印完毕！"));
        const QStringList pages = TestFiles::pageHashes(before);
        QCOMPARE(pages.size(), 3); // two classes of 6 and 7 cards on pages of 2 × 3
        QCOMPARE(TestFiles::pageHashes(after), pages);
    }

    // A job saved before the settings window was ever applied holds what the untouched window
    // confirms: its initial values and the default card of the list's first caption.
    void savedBeforeAnySettings()
    {
        fill(3);
        state->settings.bodyFont = {0, 0, 0, 0, 0, 20, QStringLiteral("黑体")}; // chosen, then cancelled
        prompter.savedFiles = {jobPath()};
        pressKey(Qt::Key_S);
        QString error;
        const std::optional<SavedJob> saved = SavedJob::open(jobPath(), &error);
        QVERIFY2(saved, qPrintable(error));

        QTimer::singleShot(0, this, [] {
            if (auto *settings = qobject_cast<PrintSettingsWindow *>(QApplication::activeModalWidget()))
                QTest::mouseClick(settings->findChild<QPushButton *>(QStringLiteral("按钮_确定")),
                                  Qt::LeftButton);
        });
        click(u"按钮_打印预览");
        PrintSettings confirmed = state->settings;
        QCOMPARE(confirmed.confirmed, 1);
        // The window picks the system's default printer; the job leaves the choice to the run.
        confirmed.printerName = saved->settings.printerName;
        confirmed.systemDefaultPrinter.clear();
        confirmed.confirmed = 0;
        QCOMPARE(saved->settings, confirmed);
        QVERIFY(saved->settings.photoArea.height > 0.5f);
    }

    // With rows in the list, opening asks first (here through the table menu); "取消" keeps the
    // list and the settings.
    void replacingAListAsks()
    {
        fill(2);
        confirmSettings();
        QCOMPARE(JobSettings::fromProgram(*state, window->desktopState(), *window->table(),
                                          window->columnRoles(), QString(), QString())
                     .save(jobPath()),
                 QString());
        window->table()->deleteRow(0);
        state->settings.rows = 7;
        const PrintSettings kept = state->settings;
        QMenu *menu = window->listView()->tableMenu();

        prompter.files = {jobPath()};
        prompter.answers = {TimedBoxResult::Cancel};
        menuItem(menu, QStringLiteral("打开作业…"))->trigger();
        QCOMPARE(prompter.calls.size(), 1);
        QCOMPARE(prompter.calls.at(0).caption, QStringLiteral("打开作业"));
        QCOMPARE(prompter.calls.at(0).style, BoxStyle::OkCancel | BoxStyle::IconQuestion);
        QCOMPARE(prompter.calls.at(0).message,
                 QStringLiteral("打开作业“%1”会替换现在的图片清单（1 行）和打印设置，要继续吗？")
                     .arg(jobPath()));
        QCOMPARE(window->table()->rowCount(), 1);
        QCOMPARE(state->settings, kept);

        prompter.files = {jobPath()};
        prompter.answers = {TimedBoxResult::Ok};
        menuItem(menu, QStringLiteral("打开作业…"))->trigger();
        QCOMPARE(window->table()->rowCount(), 2);
        QCOMPARE(state->settings.rows, 2);
    }

    // A file that cannot be used is named with what is wrong; the list, the print group and the
    // settings stay as they were, and nothing is asked about replacing them.
    void badFileChangesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("wrong");
        QTest::newRow("fit mode 99") << "坏.qmjob" << QByteArray("\"fitMode\": 99")
                                     << "“settings.fitMode”（照片打印方式）应是 0 到 6 之间的整数";
        QTest::newRow("not JSON") << "表格.qmjob" << QByteArray("序号\t图片名全称") << "不是完整的 JSON";
        QTest::newRow("a folder") << "文件夹.qmjob" << QByteArray() << "这是一个文件夹";
    }
    void badFileChangesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        QFETCH(QString, wrong);
        fill(2);
        setPrintGroup();
        confirmSettings();
        const QString path = folder() + QLatin1Char('/') + name;
        if (text.isEmpty()) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QByteArray json = JobSettings::fromProgram(*state, window->desktopState(), *window->table(),
                                                       window->columnRoles(), {}, {})
                                  .toJson(folder());
            if (text.startsWith("\"fitMode\""))
                json.replace("\"fitMode\": 5", text);
            else
                json = text;
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(json) == json.size());
        }
        const QList<QStringList> rows = window->table()->rows();
        const ColumnRoles roles = window->columnRoles();
        const PrintSettings settings = state->settings;

        prompter.files = {path};
        pressKey(Qt::Key_O);
        QCOMPARE(prompter.calls.size(), 1);
        QCOMPARE(prompter.calls.at(0).caption, QStringLiteral("无法打开作业"));
        const QString message = prompter.calls.at(0).message;
        QVERIFY2(message.startsWith(QStringLiteral("无法打开作业文件“%1”：").arg(path)), qPrintable(message));
        QVERIFY2(message.contains(wrong), qPrintable(message));
        QCOMPARE(window->statusText(), message);
        QCOMPARE(window->table()->rows(), rows);
        QCOMPARE(window->columnRoles(), roles);
        QCOMPARE(control<QLineEdit>(u"编辑框_页眉")->text(), QStringLiteral("&f 第&p页 共&a页"));
        QCOMPARE(state->settings, settings);
        QVERIFY(!window->jobSettings().fromJobFile());
    }

    // "quillmere 名单.qmjob", "open with" and a drop open the job; it opens alone, as a list
    // file does, and what else was given is named.
    void commandLineAndDrops()
    {
        fill(3);
        QCOMPARE(JobSettings::fromProgram(*state, window->desktopState(), *window->table(),
                                          window->columnRoles(), {}, {})
                     .save(jobPath()),
                 QString());
        restart();
        window->openPaths({jobPath()});
        QCOMPARE(window->table()->rowCount(), 3);
        QVERIFY(prompter.calls.isEmpty());
        QVERIFY(window->desktopState().templateApplied);

        restart();
        window->openPaths({jobPath(), folder() + QStringLiteral("/照片")});
        QCOMPARE(window->table()->rowCount(), 3);
        QCOMPARE(prompter.calls.size(), 1);
        QVERIFY2(prompter.calls.at(0).message.contains(folder()
                                                       + QStringLiteral("/照片（作业文件只能单独打开）")),
                 qPrintable(prompter.calls.at(0).message));

        restart();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(jobPath())});
        const QPoint at = window->listView()->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(window->listView()->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(window->listView()->viewport(), &drop);
        QVERIFY(drop.isAccepted());
        QTRY_COMPARE(window->table()->rowCount(), 3);
        QVERIFY(window->desktopState().templateApplied);
    }

    // A column role beyond its range would make a job that cannot be opened again: saving names
    // the box and its range, puts the cursor there, and asks for no file. Roles typed loosely
    // but within range are saved as typed.
    void rolesOutOfRangeAreNotSaved_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("told"); // empty when the job is saved
        QTest::newRow("location of a word")
            << "编辑框_图片位置列"
            << "abc"
            << "作业没有保存：“图片位置列”应是 1 到 10000 之间的列号，这里是“abc”，请改一下。";
        QTest::newRow("category 0")
            << "编辑框_图片分类列"
            << "0"
            << "作业没有保存：“图片分类列”应是 1 到 10000 之间的列号，这里是“0”，请改一下。";
        QTest::newRow("caption below 0")
            << "编辑框_图片说明列"
            << "4,-1"
            << "作业没有保存：“图片说明列”应是 0 到 10000 之间的列号，用逗号分隔，最多 100 个，这里是“4,-1”，请改一下。";
        QTest::newRow("location typed loosely") << "编辑框_图片位置列"
                                                << " 2列"
                                                << "";
    }
    void rolesOutOfRangeAreNotSaved()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, told);
        fill(1);
        auto *edit = window->findChild<QLineEdit *>(box);
        edit->setText(typed);
        prompter.savedFiles = {jobPath()};
        pressKey(Qt::Key_S);
        if (told.isEmpty()) {
            QVERIFY(prompter.calls.isEmpty());
            QString error;
            const std::optional<SavedJob> saved = SavedJob::open(jobPath(), &error);
            QVERIFY2(saved, qPrintable(error));
            QCOMPARE(saved->roles, window->columnRoles());
            return;
        }
        QVERIFY(prompter.fileTitles.isEmpty());
        QVERIFY(!QFileInfo::exists(jobPath()));
        QCOMPARE(prompter.calls.size(), 1);
        QCOMPARE(prompter.calls.at(0).caption, QStringLiteral("作业没有保存"));
        QCOMPARE(prompter.calls.at(0).message, told);
        QCOMPARE(window->statusText(), told);
        QCOMPARE(QApplication::focusWidget(), edit);
    }

    // A name the file cannot be written under is told; while a search or a run goes on, neither
    // saving nor opening starts.
    void refusals()
    {
        fill(1);
        const QString nowhere = folder() + QStringLiteral("/没有这个文件夹/名单");
        prompter.savedFiles = {nowhere};
        pressKey(Qt::Key_S);
        QCOMPARE(prompter.calls.size(), 1);
        QCOMPARE(prompter.calls.at(0).caption, QStringLiteral("作业没有保存"));
        QVERIFY(prompter.calls.at(0).message.startsWith(
            QStringLiteral("作业没有保存到“%1.qmjob”：").arg(nowhere)));
        QCOMPARE(window->statusText(), prompter.calls.at(0).message);

        state->busy = true;
        prompter = ScriptedPrompter{};
        pressKey(Qt::Key_S);
        QCOMPARE(window->statusText(), QStringLiteral("正在搜索或输出，请等它完成后再保存作业。"));
        pressKey(Qt::Key_O);
        QCOMPARE(window->statusText(), QStringLiteral("正在搜索或输出，请等它完成后再打开作业。"));
        QVERIFY(prompter.fileTitles.isEmpty());
        state->busy = false;
    }
};

QUILLMERE_TEST(MainWindowJobTest)
#include "MainWindowJobTest.moc"
