#include "common/MainWindowFixture.h"
#include "common/TestFiles.h"
#include "common/TestRegistry.h"
#include "common/WorkbookFiles.h"
#include "core/AppState.h"
#include "core/GbkText.h"
#include "core/PictureTable.h"
#include "desktop/MainWindow.h"
#include "desktop/widgets/PictureListView.h"
#include "jobs/PictureCheck.h"
#include "output/RunGeometry.h"
#include "pictures/ImageCodec.h"
#include "readers/workbook/ZipArchive.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

const QString confirmCaption = QStringLiteral("准备好了吗？（复制包括表头）");

// Collects the titles into one list, so that a single comparison covers both their number and
// their order.
QStringList titlesOf(const PictureTable &table)
{
    QStringList titles;
    for (int column = 0; column < table.columnCount(); ++column)
        titles << table.columnTitle(column);
    return titles;
}

} // namespace

class ClipboardExchangeTest : public QObject, private MainWindowFixture {
    Q_OBJECT
private:
    // Whether the button was there to click; callers check it, since a QVERIFY here would only
    // leave this function.
    bool click(const char16_t *name)
    {
        // Found by object name. The result tells only that the button exists: a disabled one is
        // found too, but its click does nothing.
        auto *button = window->findChild<QAbstractButton *>(QString::fromUtf16(name));
        if (button)
            button->click();
        return button;
    }
    // Triggers the table menu's entry with exactly this text. An unknown text triggers nothing and
    // reports nothing, so the caller has to check an effect of the action.
    void menu(const QString &item)
    {
        for (QAction *action : window->listView()->tableMenu()->actions())
            if (action->text() == item)
                action->trigger();
    }

    // A file dropped on the list; whether the list took the drag and the drop.
    bool drop(const QString &path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QWidget *viewport = window->listView()->viewport();
        const QPoint at = viewport->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &enter);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        if (enter.isAccepted())
            QCoreApplication::sendEvent(viewport, &dropped);
        return enter.isAccepted() && dropped.isAccepted();
    }

private slots:
    void init() { startProgram(); }
    void cleanup() { endProgram(); }

    // A spreadsheet copy: header and two rows, CR LF line ends, tabs; a path with a space and a
    // caption with a comma arrive whole, and the clipboard is left as the user copied it.
    void importFromSpreadsheet_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("button") << "button";
        QTest::newRow("table menu") << "menu";
    }
    void importFromSpreadsheet()
    {
        QFETCH(QString, trigger);
        const QString copied = QStringLiteral("序号\t图片名全称\t图片类别\t图片说明\r\n"
                                              "1\t/home/u/My Pictures/a.jpg\t一班\t张三,李四\r\n"
                                              "2\t/home/u/b.jpg\t\t王五\r\n");
        QGuiApplication::clipboard()->setText(copied);
        prompter.answers = {TimedBoxResult::Ok};
        if (trigger == QLatin1String("button"))
            QVERIFY(click(u"按钮_从剪贴板导入"));
        else
            menu(QStringLiteral("粘贴到表格"));
        const PictureTable &table = *window->table();
        QCOMPARE(prompter.calls.size(), 1);
        QCOMPARE(prompter.calls.at(0).caption, confirmCaption);
        QCOMPARE(prompter.calls.at(0).style, BoxStyle::OkCancel | BoxStyle::IconQuestion);
        QCOMPARE(titlesOf(table), (QStringList{"序号", "图片名全称", "图片类别", "图片说明"}));
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(table.cellText(0, 1), QStringLiteral("/home/u/My Pictures/a.jpg"));
        QCOMPARE(table.cellText(0, 3), QStringLiteral("张三,李四"));
        QCOMPARE(table.cellText(1, 2), QString());
        // The first column keeps the width and alignment of the old last column.
        QCOMPARE(table.columnWidth(0), 100);
        QCOMPARE(table.columnWidth(1), 50);
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    }

    void cancelChangesNothing()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("甲\t乙\n1\t2"));
        prompter.answers = {TimedBoxResult::Cancel};
        QVERIFY(click(u"按钮_从剪贴板导入"));
        // An import carried out despite the Cancel would have put 甲 here.
        QCOMPARE(titlesOf(*window->table()).first(), QStringLiteral("序号"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("甲\t乙\n1\t2"));
    }

    void emptyClipboardLeavesOneUntitledColumn()
    {
        // Empty text parses to one row with one empty cell. That row becomes the titles, so the
        // four starting columns give way to a single untitled one and no rows remain.
        QGuiApplication::clipboard()->setText(QString());
        prompter.answers = {TimedBoxResult::Ok};
        QVERIFY(click(u"按钮_从剪贴板导入"));
        QCOMPARE(window->table()->columnCount(), 1);
        QCOMPARE(window->table()->columnTitle(0), QString());
        QCOMPARE(window->table()->rowCount(), 0);
    }

    void exportThenImportGivesTheSameTable()
    {
        PictureTable &table = *window->table();
        table.appendRows(
            {{"1", "/照片/My Pictures/甲 1.jpg", "一班", "张三,李四"}, {"2", "/照片/乙.jpg", "", "王五"}});
        menu(QStringLiteral("复制表格"));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("序号\t图片名全称\t图片类别\t图片说明\n"
                                "1\t/照片/My Pictures/甲 1.jpg\t一班\t张三,李四\n"
                                "2\t/照片/乙.jpg\t\t王五"));
        QCOMPARE(prompter.calls.size(), 1);
        QCOMPARE(prompter.calls.at(0).caption, QStringLiteral("处理成功，请继续。"));
        QCOMPARE(prompter.calls.at(0).message,
                 QStringLiteral("信息已经复制到剪贴板，请在电子表格中进一步处理。"));
        QCOMPARE(prompter.calls.at(0).timeoutMs, 3000);
        QCOMPARE(prompter.calls.at(0).style, 64);

        const QList<QStringList> before = table.rows();
        table.clearRows();
        prompter.answers = {TimedBoxResult::Ok};
        QVERIFY(click(u"按钮_从剪贴板导入"));
        QCOMPARE(titlesOf(table), (QStringList{"序号", "图片名全称", "图片类别", "图片说明"}));
        QCOMPARE(table.rows(), before);
    }

    void exportWithoutRows()
    {
        QVERIFY(click(u"按钮_导出到剪贴板"));
        // Three tabs after the titles are one line of four empty cells, the form the table text
        // takes when there are no rows.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("序号\t图片名全称\t图片类别\t图片说明\n\t\t\t"));
    }

    // A legacy list file in GBK with CR LF; the clipboard keeps what the user had copied.
    void importListFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("名单.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(GbkText::encode(QStringLiteral("序号\t图片名全称\t图片类别\r\n1\t/p/a.jpg\t二班\r\n")));
        file.close();
        QGuiApplication::clipboard()->setText(QStringLiteral("用户自己复制的"));

        prompter.files = {path};
        prompter.answers = {TimedBoxResult::Ok};
        QVERIFY(click(u"按钮_从Tessaly结果中导入"));
        QCOMPARE(prompter.fileTitles,
                 QStringList{"打开由《Tessaly软件》生成的文本列表|文本文件（*.txt） (*.txt)"});
        QCOMPARE(titlesOf(*window->table()), (QStringList{"序号", "图片名全称", "图片类别"}));
        QCOMPARE(window->table()->cellText(0, 2), QStringLiteral("二班"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("用户自己复制的"));

        // Cancelled dialog, then a cancelled question: the table stays.
        QVERIFY(click(u"按钮_从Tessaly结果中导入"));
        prompter.files = {path};
        prompter.answers = {TimedBoxResult::Cancel};
        window->table()->deleteColumn(2);
        QVERIFY(click(u"按钮_从Tessaly结果中导入"));
        QCOMPARE(window->table()->columnCount(), 2);
    }

    // A list file's relative paths are read from its own folder, however it comes in, and so are
    // a workbook's (a dropped text file is no list: it only clears the list, as a drop of no
    // pictures does): the check finds the picture beside the list, wherever the program runs. The
    // clipboard's text has no folder: its relative path names a file in the working folder. The
    // table shows the paths as written.
    void listPathsFromItsFolder_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("fromFolder");
        QTest::newRow("导入Tessaly文本") << "button" << true;
        QTest::newRow("command line") << "paths" << true;
        QTest::newRow("workbook (TSV)") << "workbook" << true;
        QTest::newRow("workbook dropped") << "drop" << true;
        QTest::newRow("clipboard") << "clipboard" << false;
    }
    void listPathsFromItsFolder()
    {
        QFETCH(QString, how);
        QFETCH(bool, fromFolder);
        QTemporaryDir dir;
        QVERIFY(
            TestFiles::writePicture(dir.filePath(QStringLiteral("照片/甲.png")), QSize(300, 400), Qt::red));
        const QString text = QStringLiteral(
                                 "序号\t说明\t位置\n1\t照片/乙.png\t照片/甲.png\n2\t\t%1\n3\t丁\t\n")
                                 .arg(dir.filePath(QStringLiteral("照片/甲.png")));
        const bool workbook = how == QLatin1String("workbook") || how == QLatin1String("drop");
        const QString list = dir.filePath(workbook ? QStringLiteral("名单.tsv") : QStringLiteral("名单.txt"));
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        file.close();
        window->findChild<QLineEdit *>(QStringLiteral("编辑框_图片位置列"))->setText(QStringLiteral("3"));

        prompter.answers = {TimedBoxResult::Ok};
        if (how == QLatin1String("button")) {
            prompter.files = {list};
            QVERIFY(click(u"按钮_从Tessaly结果中导入"));
        } else if (how == QLatin1String("paths")) {
            window->openPaths({list});
        } else if (how == QLatin1String("drop")) {
            QVERIFY(drop(list));
        } else if (how == QLatin1String("workbook")) {
            prompter.files = {list};
            menu(QStringLiteral("打开表格文件…"));
        } else {
            QGuiApplication::clipboard()->setText(text);
            QVERIFY(click(u"按钮_从剪贴板导入"));
        }
        const PictureTable &table = *window->table();
        QTRY_COMPARE(table.rowCount(), 3); // a drop is opened once the drop has returned
        QCOMPARE(table.cellText(0, 2), QStringLiteral("照片/甲.png"));
        const QList<PictureProblem> problems = checkPictures(table, window->columnRoles(), state->settings,
                                                             OutputTarget::of(state->settings));
        if (fromFolder) {
            QCOMPARE(problems.size(), 0);
        } else {
            QCOMPARE(problems.size(), 1);
            QCOMPARE(problems.at(0).path, QStringLiteral("照片/甲.png"));
            QCOMPARE(problems.at(0).reason, QStringLiteral("找不到这个文件"));
        }
    }

    void refusedDuringASearch()
    {
        state->busy = true;
        QGuiApplication::clipboard()->setText(QStringLiteral("甲\n1"));
        // An Ok is ready although no question is expected. The empty list of calls shows that the
        // refusal comes before the question, and the four columns that the clipboard's single one
        // was not taken.
        prompter.answers = {TimedBoxResult::Ok};
        QVERIFY(click(u"按钮_从剪贴板导入"));
        QVERIFY(prompter.calls.isEmpty());
        QCOMPARE(window->table()->columnCount(), 4);
        QCOMPARE(window->statusText(), QStringLiteral("正在搜索或输出，请等它完成后再导入。"));
    }

    // A roster workbook with its photos in the cells, opened from the table menu, from the
    // command line or by a drop: the table as a paste of the sheet, each photo's path in a column
    // "图片名全称" after the last, decoding to that row's photo; the status says where they went.
    void openWorkbook_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("table menu") << "menu";
        QTest::newRow("its button") << "button";
        QTest::newRow("Ctrl+Shift+O") << "key";
        QTest::newRow("command line") << "paths";
        QTest::newRow("drop") << "drop";
    }
    void openWorkbook()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString book = dir.filePath(QStringLiteral("名单.xlsx"));
        const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
        QVERIFY(WorkbookFiles::writeWpsRoster(book, {"王小明", "李四", "张三"},
                                              {WorkbookFiles::png(colours[0]), WorkbookFiles::png(colours[1]),
                                               WorkbookFiles::png(colours[2])}));
        if (how == QLatin1String("menu") || how == QLatin1String("button") || how == QLatin1String("key")) {
            prompter.files = {book};
            if (how == QLatin1String("menu")) {
                menu(QStringLiteral("打开表格文件…"));
            } else if (how == QLatin1String("button")) {
                QVERIFY(click(u"按钮_打开表格文件"));
            } else {
                QVERIFY(showWindow());
                QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
            }
            QVERIFY(prompter.fileTitles.value(0).contains(
                QStringLiteral("*.xlsx *.xlsm *.ods *.xls *.csv *.tsv")));
        } else if (how == QLatin1String("paths")) {
            window->openPaths({book});
        } else {
            QVERIFY(drop(book));
        }
        const PictureTable &table = *window->table();
        QTRY_COMPARE(table.rowCount(), 3);
        QCOMPARE(titlesOf(table), (QStringList{"序号", "姓名", "照片", "图片名全称"}));
        QCOMPARE(table.cellText(1, 1), QStringLiteral("李四"));
        for (int row = 0; row < 3; ++row) {
            ImageCodec codec;
            QVERIFY(codec.decodeFile(table.cellText(row, 3)));
            QCOMPARE(codec.image().pixelColor(5, 5), colours.at(row));
        }
        QVERIFY(prompter.calls.isEmpty());
        QCOMPARE(window->statusText(),
                 QStringLiteral("已打开“名单.xlsx”的工作表“名单”：3 行，照片 3 张在第 4 列“图片名全称”，"
                                "说明用第 2 列“姓名”。"));
        // The print group points at them: the cards print the photos, captioned with the names.
        QCOMPARE(window->columnRoles().locationColumn, QStringLiteral("4"));
        QCOMPARE(window->columnRoles().captionColumns, QStringLiteral("2"));
    }

    // The caption goes to the names: a column titled as names are, else the first column of
    // words; a column that holds numbers, dates or the photos' paths is passed over, and the roles
    // stay as typed when the workbook holds no photos.
    void workbookRolesPointAtPhotosAndNames_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("cells"); // of the one pupil, before the photo
        QTest::addColumn<QString>("caption");
        QTest::newRow("titled 学生姓名")
            << QStringList{"学号", "班级", "学生姓名"} << QStringList{"0012", "一班", "王小明"} << "3";
        QTest::newRow("titled Name") << QStringList{"No", "Name"} << QStringList{"12", "Wang"} << "2";
        QTest::newRow("the first column of words")
            << QStringList{"学号", "入学", "学生"} << QStringList{"12", "2026-09-01", "王小明"} << "3";
        QTest::newRow("none: no caption") << QStringList{"学号"} << QStringList{"12"} << "";
    }
    void workbookRolesPointAtPhotosAndNames()
    {
        QFETCH(QStringList, titles);
        QFETCH(QStringList, cells);
        QFETCH(QString, caption);
        QTemporaryDir dir;
        const QString book = dir.filePath(QStringLiteral("名单.xlsx"));
        // A WPS roster of one pupil, these columns before the photo's.
        const QStringList photoCell{QStringLiteral("#s:=_xlfn.DISPIMG(\"ID_0\",1)")};
        const WorkbookFiles::Sheet sheet{QStringLiteral("名单"),
                                         {titles + QStringList{"照片"}, cells + photoCell},
                                         {},
                                         {}};
        const QByteArray images =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<etc:cellImages "
            "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
            "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
            "xmlns:etc=\"http://www.wps.cn/officeDocument/2017/etCustomData\">"
            "<etc:cellImage><xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"0\" name=\"ID_0\"/>"
            "<xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"rId0\"/>"
            "</xdr:blipFill></xdr:pic></etc:cellImage></etc:cellImages>";
        QVERIFY(
            WorkbookFiles::writeXlsx(book, {sheet},
                                     {{QStringLiteral("xl/media/image0.png"), WorkbookFiles::png(Qt::red)},
                                      {QStringLiteral("xl/cellimages.xml"), images},
                                      {QStringLiteral("xl/_rels/cellimages.xml.rels"),
                                       WorkbookFiles::relationships(
                                           {{QStringLiteral("rId0"), "media/image0.png"}})}}));
        window->findChild<QLineEdit *>(QStringLiteral("编辑框_图片位置列"))->setText(QStringLiteral("7"));
        window->openPaths({book});
        QCOMPARE(window->table()->rowCount(), 1);
        QCOMPARE(window->columnRoles().locationColumn, QString::number(titles.size() + 2));
        QCOMPARE(window->columnRoles().captionColumns, caption);

        const QString plain = dir.filePath(QStringLiteral("无照片.xlsx"));
        QVERIFY(WorkbookFiles::writeXlsx(plain, {{QStringLiteral("名单"), {titles, cells}, {}, {}}}));
        window->openPaths({plain});
        QCOMPARE(window->table()->rowCount(), 1);
        QCOMPARE(window->columnRoles().locationColumn, QString::number(titles.size() + 2)); // as it was
    }

    // "停止" pressed while a workbook is read ends the reading: the table stays as it was. The
    // press is an event waiting when the reading starts, taken as soon as the reading lets
    // events through.
    void openingCancelled()
    {
        QTemporaryDir dir;
        const QString book = dir.filePath(QStringLiteral("名单.xlsx"));
        QVERIFY(WorkbookFiles::writeWpsRoster(book, {"王小明"}, {WorkbookFiles::png(Qt::red)}));
        const QList<QStringList> before = window->table()->rows();
        bool clicked = false;
        QTimer::singleShot(0, window.get(), [&] { clicked = click(u"按钮_文件夹停止搜索"); });
        prompter.files = {book};
        menu(QStringLiteral("打开表格文件…"));
        QCOMPARE(window->table()->rows(), before);
        QCOMPARE(window->statusText(), QStringLiteral("已停止打开“名单.xlsx”。"));
        QVERIFY(clicked);
        QVERIFY(prompter.calls.isEmpty());
        QVERIFY(!state->busy);
    }

    // Several sheets with cells: the window asks which, by their names; no answer changes nothing.
    void chooseSheet()
    {
        QTemporaryDir dir;
        const QString book = dir.filePath(QStringLiteral("两个班.xlsx"));
        QVERIFY(WorkbookFiles::writeXlsx(book,
                                         {{QStringLiteral("一班"), {{"姓名"}, {"甲"}}, {}, {}},
                                          {QStringLiteral("二班"), {{"姓名"}, {"乙"}, {"丙"}}, {}, {}}}));
        prompter.files = {book, book};
        prompter.choices = {1};
        menu(QStringLiteral("打开表格文件…"));
        QCOMPARE(prompter.lists, (QList<QStringList>{{"一班（1 行）", "二班（2 行）"}}));
        QCOMPARE(prompter.presets, QList<int>{1}); // the most rows
        QCOMPARE(window->table()->rowCount(), 2);
        QCOMPARE(window->table()->cellText(1, 0), QStringLiteral("丙"));
        menu(QStringLiteral("打开表格文件…")); // cancelled
        QCOMPARE(window->table()->rowCount(), 2);
    }

    // A notes sheet in front of the roster: the question offers each sheet with its rows and
    // photos, preset at the roster's photos however many rows the notes have.
    void sheetWithThePhotosIsPreset()
    {
        QTemporaryDir dir;
        const QString book = dir.filePath(QStringLiteral("名单.xlsx"));
        const WorkbookFiles::Sheet notes{QStringLiteral("说明"),
                                         {{"说明"}, {"一"}, {"二"}, {"三"}, {"四"}},
                                         {},
                                         {}};
        QVERIFY(WorkbookFiles::writeWpsRoster(book, {"王小明", "李四"},
                                              {WorkbookFiles::png(Qt::red), WorkbookFiles::png(Qt::blue)},
                                              QStringLiteral("png"), {notes}));
        prompter.files = {book};
        prompter.choices = {1};
        menu(QStringLiteral("打开表格文件…"));
        QCOMPARE(prompter.lists, (QList<QStringList>{{"说明（4 行）", "名单（2 行，照片 2 张）"}}));
        QCOMPARE(prompter.presets, QList<int>{1});
        QCOMPARE(window->table()->rowCount(), 2);
    }

    // A workbook that cannot be used is named with its fault, and the table stays as it was.
    void refusedWorkbookLeavesTheTable()
    {
        QTemporaryDir dir;
        const QString book = dir.filePath(QStringLiteral("坏的.xlsx"));
        QFile file(book);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first four bytes are those of a ZIP entry, which is how an xlsx file begins, but no
        // archive follows.
        file.write("PK\x03\x04 but nothing after it");
        file.close();
        // Gives the table titles and a row unlike those of a new window, so that both a cleared
        // table and one set back to its start would be noticed.
        QGuiApplication::clipboard()->setText(QStringLiteral("甲\t乙\r\n1\t2\r\n"));
        prompter.answers = {TimedBoxResult::Ok};
        QVERIFY(click(u"按钮_从剪贴板导入"));
        const QList<QStringList> before = window->table()->rows();
        prompter.files = {book};
        menu(QStringLiteral("打开表格文件…"));
        QCOMPARE(window->table()->rows(), before);
        QCOMPARE(titlesOf(*window->table()), (QStringList{"甲", "乙"}));
        // The first call is the confirmation of the clipboard import, the second the message about
        // the workbook.
        QCOMPARE(prompter.calls.size(), 2);
        QCOMPARE(prompter.calls.at(1).caption, QStringLiteral("无法打开表格文件"));
        QVERIFY2(prompter.calls.at(1).message.contains(QStringLiteral("“%1”：文件已损坏").arg(book)),
                 qPrintable(prompter.calls.at(1).message));
        QCOMPARE(window->statusText(), prompter.calls.at(1).message);
    }
};

QUILLMERE_TEST(ClipboardExchangeTest)
#include "ClipboardExchangeTest.moc"
