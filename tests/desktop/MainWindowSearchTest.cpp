/*
 * Drives the main window with mouse clicks, synthetic drops and start-up paths, then checks the
 * table rows, status text and program state that result. The files on disk are created once and
 * shared, while init() starts the program and refills the folder tree before each data row.
 * Expected rows are short strings, which rows() builds from the window's table. A button search
 * runs inside the click that starts it, so its outcome can be checked straight away, and the tests
 * interfere with it only from the table's rowsInserted signal.
 */
#include "common/MainWindowFixture.h"
#include "common/TestFiles.h"
#include "common/TestRegistry.h"
#include "core/AppState.h"
#include "core/GbkText.h"
#include "core/PictureTable.h"
#include "desktop/MainWindow.h"
#include "desktop/widgets/FolderTree.h"
#include "desktop/widgets/PictureListView.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// Ends a search started by the button or by opening a single folder at start-up; drops and mixed
// paths end with dropDone instead. The two texts tell which route the window took.
const QString completed = QStringLiteral("搜索完成，可以进一步的工作。欢迎访问Dorvane的网站www.dorvane.com");
const QString stopped = QStringLiteral("搜索强制停止。欢迎访问Dorvane的网站www.dorvane.com");
// Answers a second search or a drop while one is running. Table edits get tableRefused, which also
// covers output.
const QString refused = QStringLiteral("正在搜索，请等这次搜索完成或按“停止”后再试。");
const QString dropDone = QStringLiteral("搜索完成，可以进行下一步操作。");
const QString tableRefused = QStringLiteral("正在搜索或输出，请等它完成后再修改表格。");

// Drags the paths over the target and lets go, as the window system delivers it: whether the
// drop was taken, and with which action.
Qt::DropAction dropOn(QWidget *target, const QStringList &paths)
{
    // The three events below keep only a pointer to this object, so it has to outlive them all.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    // Drag events carry positions in the receiving widget's own coordinates, hence rect() and not
    // geometry().
    const QPoint at = target->rect().center();
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &enter);
    // A target that refuses the enter gets no move and no drop, so the sequence ends here as it
    // would with a real drag.
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(at, offered, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &drop);
    // sendEvent() returns after the handler has run, so the answer is final here even if the
    // search it asked for is still to come.
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

} // namespace

// QObject has to stay the first base, because moc requires that under multiple inheritance. The
// window, state, prompter and control() used below come from the fixture. A slot ending in _data
// supplies the rows for the slot of the same name.
class MainWindowSearchTest : public QObject, private MainWindowFixture {
    Q_OBJECT
private:
    // Has no trailing slash, so callers add their own separator.
    QString root() const { return dir.path(); }

    // "number|path|category|caption" per row, paths under the temporary folder shortened.
    QStringList rows() const
    {
        QStringList result;
        const PictureTable *table = window->table();
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < 4; ++column)
                cells << table->cellText(row, column);
            // Turns root()/photos/a.jpg into photos/a.jpg, so expected rows don't depend on the
            // temporary folder's name. Paths outside it, such as /p/张三.jpg, stay whole.
            cells[1].replace(root() + QLatin1Char('/'), QString());
            result << cells.join(QLatin1Char('|'));
        }
        return result;
    }

    // The click comes first because the menu entry deletes the selected row. Triggering the action
    // directly avoids opening the menu, which would wait for input. There must already be a row to
    // click.
    void deleteFirstRow()
    {
        PictureListView *view = window->listView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(window->table()->index(0, 1)).center());
        for (QAction *action : view->tableMenu()->actions())
            if (action->text() == QStringLiteral("删除当前行"))
                action->trigger();
    }

private slots:
    // Runs once before the first test. The files stay for the whole run, so a test that changed
    // them would alter the results of later ones.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The text files and the .doc sit beside pictures to show that a search leaves them out.
        // The expected rows list a.jpg before b.gif, the reverse of the order given here.
        QVERIFY(TestFiles::make(root(),
                                {
                                    QStringLiteral("photos/b.gif"),
                                    QStringLiteral("photos/a.jpg"),
                                    QStringLiteral("photos/c.txt"),
                                    QStringLiteral("photos/sub1/x.jpg"),
                                    QStringLiteral("photos/sub2/y.jpg"),
                                    QStringLiteral("photos/sub3/z.jpg"),
                                    QStringLiteral("other/o.bmp"),
                                    QStringLiteral("other/readme.doc"),
                                    QStringLiteral("notes.txt"),
                                }));
        // A legacy list file: GBK, CR LF, columns of its own.
        QFile list(root() + QStringLiteral("/名单.TXT"));
        // Opened without the Text flag, so the CR LF pairs reach the disk exactly as written. The
        // file is closed when the local object goes out of scope, before a test reads it.
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(
            GbkText::encode(QStringLiteral("学号\t照片\t班级\t姓名\r\n7\t/p/张三.jpg\t一班\t张三\r\n")));
    }

    void init()
    {
        startProgram();
        // The second entry, photos, becomes top-level item 1, which the tree test clicks.
        window->folderTree()->fill(
            {root() + QStringLiteral("/desk"), root() + QStringLiteral("/photos"), {}});
        QVERIFY(showWindow());
    }
    // Qt Test calls this even when a check has failed and left the test early, so the program is
    // ended in that case too.
    void cleanup() { endProgram(); }

    void searchTheFolderChosenInTheTree_data()
    {
        QTest::addColumn<bool>("includeSubfolders");
        QTest::addColumn<QStringList>("rows");
        // The category is the name of the folder directly holding the picture and the caption is
        // the file name without its suffix: photos/sub1/x.jpg gives sub1 and x, not photos.
        const QStringList own{QStringLiteral("1|photos/a.jpg|photos|a"),
                              QStringLiteral("2|photos/b.gif|photos|b")};
        QTest::newRow("the folder alone") << false << own;
        QTest::newRow("with its subfolders") << true
                                             << own
                + QStringList{QStringLiteral("3|photos/sub1/x.jpg|sub1|x"),
                              QStringLiteral("4|photos/sub2/y.jpg|sub2|y"),
                              QStringLiteral("5|photos/sub3/z.jpg|sub3|z")};
    }
    void searchTheFolderChosenInTheTree()
    {
        QFETCH(bool, includeSubfolders);
        QFETCH(QStringList, rows);
        FolderTree *tree = control<FolderTree>(u"树型框_文件夹");
        // Clicks the item itself, so the path from a selection in the tree to searchFolder() is
        // tested as well.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(tree->topLevelItem(1)).center());
        QCOMPARE(tree->searchFolder(), root() + QStringLiteral("/photos/"));
        control<QCheckBox>(u"选择框_包括文件夹")->setChecked(includeSubfolders);
        QTest::mouseClick(control<QAbstractButton>(u"按钮_文件夹搜索"), Qt::LeftButton);
        // The local variable from QFETCH hides the method of the same name, hence this->. No
        // waiting is needed, since the click returns after the search has ended.
        QCOMPARE(this->rows(), rows);
        QCOMPARE(window->statusText(), completed);
        QCOMPARE(tree->searchFolder(), root() + QStringLiteral("/photos")); // written back
        QVERIFY(!state->searching);
        QVERIFY(!state->busy);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // What the user does when the first rows of a search with subfolders have arrived: the
    // search lets events through at the next folder and reacts there.
    void whileASearchRuns_data()
    {
        // An empty status means that it is not compared. Two rows are the pictures of photos
        // itself, found before the search moves on to a subfolder; five mean that it ran to its
        // end in spite of the action.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("statusRightAfter");
        QTest::addColumn<QString>("finalStatus");
        QTest::newRow("停止") << "stop" << 2 << QString() << stopped;
        QTest::newRow("搜索 again") << "search" << 5 << refused << completed;
        QTest::newRow("a drop") << "drop" << 5 << refused << completed;
        QTest::newRow("删除当前行") << "delete row" << 5 << tableRefused << completed;
        QTest::newRow("closing the window") << "close" << 2 << QString() << QString();
    }
    // The action runs in a slot on rowsInserted, so it happens inside the search's own call stack,
    // with the search still unfinished.
    void whileASearchRuns()
    {
        QFETCH(QString, action);
        QFETCH(int, rows);
        QFETCH(QString, statusRightAfter);
        QFETCH(QString, finalStatus);
        window->folderTree()->setSearchFolder(root() + QStringLiteral("/photos/"));
        control<QCheckBox>(u"选择框_包括文件夹")->setChecked(true);

        // Later rows emit the signal again, so this flag limits the action to the first time. It
        // is set before the action, which may let further events in.
        bool acted = false;
        bool searchRunning = false;
        Qt::CursorShape cursor = Qt::ArrowCursor;
        QString statusAfter;
        // Starts as the opposite of the expected IgnoreAction, so a drop that was never sent
        // cannot pass.
        Qt::DropAction dropped = Qt::CopyAction;
        const auto connection =
            connect(window->table(), &QAbstractItemModel::rowsInserted, window.get(), [&] {
                if (acted)
                    return;
                acted = true;
                searchRunning = state->searching;
                // overrideCursor() returns null when no cursor is set, so this line relies on the
                // search setting its wait cursor before it adds the first row.
                cursor = QGuiApplication::overrideCursor()->shape();
                if (action == QLatin1String("stop"))
                    QTest::mouseClick(control<QAbstractButton>(u"按钮_文件夹停止搜索"), Qt::LeftButton);
                else if (action == QLatin1String("search"))
                    QTest::mouseClick(control<QAbstractButton>(u"按钮_文件夹搜索"), Qt::LeftButton);
                else if (action == QLatin1String("drop"))
                    dropped = dropOn(window.get(), {root() + QStringLiteral("/other/o.bmp")});
                else if (action == QLatin1String("delete row"))
                    deleteFirstRow();
                else
                    window->close();
                // Read before control goes back to the search, whose closing message would replace
                // the refusal.
                statusAfter = window->statusText();
            });
        QTest::mouseClick(control<QAbstractButton>(u"按钮_文件夹搜索"), Qt::LeftButton);
        // The lambda holds references to this function's locals, so the connection must not
        // outlast them.
        disconnect(connection);

        // Without this, a search that inserted nothing would leave the starting values above to be
        // judged.
        QVERIFY(acted);
        QVERIFY(searchRunning);
        QCOMPARE(cursor, Qt::WaitCursor);
        QCOMPARE(window->table()->rowCount(), rows);
        if (!statusRightAfter.isEmpty())
            QCOMPARE(statusAfter, statusRightAfter);
        if (action == QLatin1String("drop"))
            QCOMPARE(dropped, Qt::IgnoreAction);
        if (!finalStatus.isEmpty())
            QCOMPARE(window->statusText(), finalStatus);
        // Closing the window is the one action here that may mark the program as quitting;
        // stopping a search must not.
        QCOMPARE(state->quitting, action == QLatin1String("close"));
        QVERIFY(!state->searching);
        QVERIFY(!state->busy);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // The first dropped item replaces the table, later ones are appended, every row is numbered.
    void drops_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("items"); // under the temporary folder unless absolute
        QTest::addColumn<bool>("includeSubfolders");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("one picture") << "window" << QStringList{QStringLiteral("photos/b.gif")} << false
                                     << QStringList{QStringLiteral("1|photos/b.gif|photos|b")};
        // The folder gives rows 1 and 2, and the dropped pictures follow as 3 and 4. a.jpg is
        // listed twice, as duplicates are kept.
        QTest::newRow("a folder, then two pictures")
            << "list"
            << QStringList{QStringLiteral("photos"), QStringLiteral("other/o.bmp"),
                           QStringLiteral("photos/a.jpg")}
            << false
            << QStringList{QStringLiteral("1|photos/a.jpg|photos|a"),
                           QStringLiteral("2|photos/b.gif|photos|b"), QStringLiteral("3|other/o.bmp|other|o"),
                           QStringLiteral("4|photos/a.jpg|photos|a")};
        QTest::newRow("pictures, then a folder with its subfolders")
            << "edit box" << QStringList{QStringLiteral("other/o.bmp"), QStringLiteral("photos/sub1/")}
            << true
            << QStringList{QStringLiteral("1|other/o.bmp|other|o"),
                           QStringLiteral("2|photos/sub1/x.jpg|sub1|x")};
        // Even without a picture the drop is taken and replaces the old table, leaving the new
        // columns with no rows.
        QTest::newRow("only a text file")
            << "window" << QStringList{QStringLiteral("notes.txt")} << false << QStringList();
        QTest::newRow("a text file clears, the picture after it stays")
            << "list" << QStringList{QStringLiteral("photos/c.txt"), QStringLiteral("photos/a.jpg")} << false
            << QStringList{QStringLiteral("1|photos/a.jpg|photos|a")};
        // The file is not created by initTestCase(), so the row depends on the name alone, and the
        // capital .JPG counts as a picture. The empty category shows as two bars side by side.
        QTest::newRow("a picture in the root folder has no category")
            << "window" << QStringList{QStringLiteral("/无此图.JPG")} << false
            << QStringList{QStringLiteral("1|/无此图.JPG||无此图")};
    }
    void drops()
    {
        QFETCH(QString, target);
        QFETCH(QStringList, items);
        QFETCH(bool, includeSubfolders);
        QFETCH(QStringList, rows);
        // Starts with one foreign column and two rows, so leftovers of the old table would show up
        // in the checks below.
        window->table()->setTable({{QStringLiteral("旧列"), 50, Qt::AlignLeft}},
                                  {{QStringLiteral("旧")}, {QStringLiteral("行")}});
        control<QCheckBox>(u"选择框_包括文件夹")->setChecked(includeSubfolders);
        QStringList paths;
        for (const QString &item : items)
            paths << (item.startsWith(QLatin1Char('/')) ? item : root() + QLatin1Char('/') + item);

        // For the list, the viewport is the widget under the pointer, so the events go there and
        // not to the view around it.
        QWidget *over = window.get();
        if (target == QLatin1String("list"))
            over = window->listView()->viewport();
        else if (target == QLatin1String("edit box"))
            over = control<QLineEdit>(u"编辑框_页眉");
        QCOMPARE(dropOn(over, paths), Qt::CopyAction);
        // The drop is accepted first and may be searched later, so this waits for the closing
        // status before the table is read.
        QTRY_COMPARE(window->statusText(), dropDone);
        QCOMPARE(window->table()->columnTitle(1), QStringLiteral("图片名全称"));
        QCOMPARE(window->table()->columnCount(), 4);
        QCOMPARE(this->rows(), rows);
        QVERIFY(!state->searching);
        QVERIFY(!state->busy);
        QVERIFY(!QGuiApplication::overrideCursor());
        // A line edit can take a drop as text; the header box has to stay empty although the files
        // were let go over it.
        if (target == QLatin1String("edit box"))
            QCOMPARE(control<QLineEdit>(u"编辑框_页眉")->text(), QString());
    }

    // "quillmere PATH…", relative to the folder it was started in: a folder as "搜索", a list
    // file as "导入Tessaly文本" (without its question), pictures and several paths as a drop.
    void openPathsFromTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<bool>("includeSubfolders");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("notOpened"); // named in the one warning, if any
        // The same data row that initTestCase() writes in GBK; the heading line of the file
        // becomes the column titles and not a row.
        const QString listRow = QStringLiteral("7|/p/张三.jpg|一班|张三");
        QTest::newRow("a folder") << QStringList{"photos/"} << false
                                  << QStringList{"1|photos/a.jpg|photos|a", "2|photos/b.gif|photos|b"}
                                  << completed << QStringList();
        QTest::newRow("a folder, subfolders ticked")
            << QStringList{"photos"} << true
            << QStringList{"1|photos/a.jpg|photos|a", "2|photos/b.gif|photos|b", "3|photos/sub1/x.jpg|sub1|x",
                           "4|photos/sub2/y.jpg|sub2|y", "5|photos/sub3/z.jpg|sub3|z"}
            << completed << QStringList();
        // The path is cleaned before use: photos/sub1/../b.gif is listed as photos/b.gif, with
        // photos as its category.
        QTest::newRow("a picture") << QStringList{"photos/sub1/../b.gif"} << false
                                   << QStringList{"1|photos/b.gif|photos|b"} << dropDone << QStringList();
        QTest::newRow("folders and pictures")
            << QStringList{"other", "photos/a.jpg", "photos/sub2"} << false
            << QStringList{"1|other/o.bmp|other|o", "2|photos/a.jpg|photos|a", "3|photos/sub2/y.jpg|sub2|y"}
            << dropDone << QStringList();
        QTest::newRow("a list file") << QStringList{"名单.TXT"} << false << QStringList{listRow} << QString()
                                     << QStringList();
        // The good picture still opens and is numbered 1. The text for the .doc stops before its
        // closing bracket because only a part of the message is compared.
        QTest::newRow("what cannot be opened is named")
            << QStringList{"nowhere.jpg", "photos/a.jpg", "other/readme.doc", "名单.TXT"} << false
            << QStringList{"1|photos/a.jpg|photos|a"} << dropDone
            << QStringList{"nowhere.jpg（找不到）", "other/readme.doc（不是文件夹、图片",
                           "名单.TXT（文本清单只能单独打开）"};
        // Here the list file comes first and is opened, and the others are named, even the folder
        // that could be searched. In the case above it comes after other paths and is itself
        // named.
        QTest::newRow("a list file opens alone")
            << QStringList{"名单.TXT", "photos", "notes.txt"} << false << QStringList{listRow} << QString()
            << QStringList{"photos（文本清单只能单独打开）", "notes.txt（文本清单只能单独打开）"};
        QTest::newRow("nothing to open") << QStringList{"nowhere"} << false << QStringList() << QString()
                                         << QStringList{"nowhere（找不到）"};
    }
    void openPathsFromTheCommandLine()
    {
        QFETCH(QStringList, paths);
        QFETCH(bool, includeSubfolders);
        QFETCH(QStringList, rows);
        QFETCH(QString, status);
        QFETCH(QStringList, notOpened);
        // The current folder belongs to the whole process. It is put back before the first
        // comparison, since a failing check returns at once and would leave later tests in the
        // wrong folder.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(root()));
        control<QCheckBox>(u"选择框_包括文件夹")->setChecked(includeSubfolders);
        window->openPaths(paths);
        QDir::setCurrent(before);

        QCOMPARE(this->rows(), rows);
        if (!status.isEmpty())
            QCOMPARE(window->statusText(), status);
        if (status == completed) // as after "搜索": pressing it again searches the same folder
            QCOMPARE(window->folderTree()->searchFolder(), root() + QStringLiteral("/photos"));
        // Only the warning is asked: a list file opens without the import's question.
        QCOMPARE(prompter.calls.size(), notOpened.isEmpty() ? 0 : 1);
        if (!notOpened.isEmpty()) {
            // One warning covers all the refused paths, each named by its absolute path although
            // it was given as a relative one.
            QCOMPARE(prompter.calls.at(0).style, BoxStyle::OkOnly | BoxStyle::IconWarning);
            for (const QString &text : notOpened)
                QVERIFY2(prompter.calls.at(0).message.contains(root() + QLatin1Char('/') + text),
                         qPrintable(prompter.calls.at(0).message));
        }
        QVERIFY(!state->searching);
        QVERIFY(!state->busy);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // The text looks like the path of a picture, but the data holds no URLs, so both the window
    // and the list have to refuse it.
    void dragsOfTextAreNotFiles()
    {
        QMimeData data;
        data.setText(QStringLiteral("/tmp/a.jpg"));
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(window.get(), &enter);
        QVERIFY(!enter.isAccepted());
        QDragEnterEvent overList(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(window->listView()->viewport(), &overList);
        QVERIFY(!overList.isAccepted());
    }
};

// Registers the class with the test program. The .moc include after it is needed because a class
// with Q_OBJECT is defined in a .cpp file.
QUILLMERE_TEST(MainWindowSearchTest)
#include "MainWindowSearchTest.moc"
