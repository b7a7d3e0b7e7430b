/*
 * Builds one small tree of pictures, other files, subfolders and links on disk, then runs real
 * searches over it and checks the table, the status texts and the flags left in AppState.
 * initTestCase makes the tree once and the later tests only read it, so the row counts they expect
 * change with its files. rowsOf turns a table into short lines that can be compared with a list.
 * The callbacks handed to FolderSearch let a test act in the middle of a run: stop it, end it or
 * start another.
 */
#include "readers/folders/FolderSearch.h"

#include "common/TestFiles.h"
#include "common/TestRegistry.h"
#include "core/AppState.h"
#include "core/PictureTable.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

const QString completed = QStringLiteral("搜索完成，可以进一步的工作。欢迎访问Dorvane的网站www.dorvane.com");
const QString stopped = QStringLiteral("搜索强制停止。欢迎访问Dorvane的网站www.dorvane.com");

// The rows as "path|category|caption", paths under root; numbers are checked on the way.
QStringList rowsOf(const PictureTable &table, const QString &root)
{
    QStringList rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        // A wrong number adds a line of its own instead of failing here, so the comparison with
        // the expected list fails and shows it. Numbers start at 1 and run on without gaps: row 0
        // must show "1".
        if (table.cellText(row, 0) != QString::number(row + 1))
            rows << QStringLiteral("bad number ") + table.cellText(row, 0);
        QString path = table.cellText(row, 1);
        // The temporary folder has another name on each run, so it is cut off: with root /tmp/x,
        // the path /tmp/x/photos/a.jpg becomes photos/a.jpg. A path outside root stays whole and
        // stands out in the comparison.
        if (path.startsWith(root + QLatin1Char('/')))
            path = path.mid(root.size() + 1);
        rows << path + QLatin1Char('|') + table.cellText(row, 2) + QLatin1Char('|') + table.cellText(row, 3);
    }
    return rows;
}

} // namespace

class FolderSearchTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;
    QString root() const { return dir.path(); }

    // The pictures of photos/ itself, in order.
    static QStringList topPictures()
    {
        // The order ignores letter case, so B comes between a and c, and reads digits as numbers,
        // so img2 comes before img10. Left out are e.psd, f.txt, jpg.txt and folder.jpg, which is
        // a folder in spite of its name.
        return {QStringLiteral("photos/a.jpg|photos|a"),
                QStringLiteral("photos/B.JPEG|photos|B"),
                QStringLiteral("photos/c.gif|photos|c"),
                QStringLiteral("photos/d.bmp|photos|d"),
                QStringLiteral("photos/img2.jpg|photos|img2"),
                QStringLiteral("photos/img10.jpg|photos|img10"),
                QStringLiteral("photos/photo.backup.jpg|photos|photo.backup")};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The names are given out of order, so that the order of creation cannot pass for the
        // sorted one. The two names ending in a slash are folders: they add no rows but still
        // count as folders visited.
        QVERIFY(TestFiles::make(root(),
                                {
                                    QStringLiteral("photos/img10.jpg"),
                                    QStringLiteral("photos/e.psd"),
                                    QStringLiteral("photos/c.gif"),
                                    QStringLiteral("photos/img2.jpg"),
                                    QStringLiteral("photos/B.JPEG"),
                                    QStringLiteral("photos/f.txt"),
                                    QStringLiteral("photos/a.jpg"),
                                    QStringLiteral("photos/photo.backup.jpg"),
                                    QStringLiteral("photos/d.bmp"),
                                    QStringLiteral("photos/jpg.txt"),
                                    // a folder from a phone, a scanner and a chat program
                                    QStringLiteral("phone/IMG_0002.HEIC"),
                                    QStringLiteral("phone/IMG_0010.heic"),
                                    QStringLiteral("phone/a.png"),
                                    QStringLiteral("phone/b.webp"),
                                    QStringLiteral("phone/c.AVIF"),
                                    QStringLiteral("phone/d.tif"),
                                    QStringLiteral("phone/e.TIFF"),
                                    QStringLiteral("phone/f.heif"),
                                    QStringLiteral("phone/IMG_0003.MOV"),
                                    QStringLiteral("phone/g.heic.txt"),
                                    QStringLiteral("photos/sub10/y.jpg"),
                                    QStringLiteral("photos/sub10/notes.txt"),
                                    QStringLiteral("photos/sub2/x.jpg"),
                                    QStringLiteral("photos/sub2/deeper/w.gif"),
                                    QStringLiteral("photos/Sub1/z.jpg"),
                                    QStringLiteral("photos/.thumbs/t.jpg"),
                                    QStringLiteral("photos/empty/"),
                                    QStringLiteral("photos/folder.jpg/"),
                                    QStringLiteral("loop/a/p.jpg"),
                                    QStringLiteral("loop/a/b/q.jpg"),
                                }));
        // A link back up makes a loop; a second name for a folder makes it reachable twice.
        QVERIFY(QFile::link(QStringLiteral("../.."), root() + QStringLiteral("/loop/a/b/up")));
        // Both targets are relative and start from the link's own folder: ../.. from loop/a/b
        // leads to loop, and a from loop leads to loop/a. Without a record of the folders seen,
        // the first link would lead round in a circle and the second would list p.jpg and q.jpg
        // again.
        QVERIFY(QFile::link(QStringLiteral("a"), root() + QStringLiteral("/loop/aa")));
    }

    void search_data()
    {
        QTest::addColumn<QString>("folder"); // under the temporary folder
        QTest::addColumn<bool>("includeSubfolders");
        QTest::addColumn<QString>("normalised");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("pictures only, in name order")
            << QStringLiteral("/photos") << false << QStringLiteral("/photos") << topPictures();
        // Subfolders are sorted like the files: .thumbs, Sub1, sub2, sub10. A folder's own
        // pictures come before those of its subfolders, and deeper is finished before sub10
        // starts. The hidden folder is searched too.
        QTest::newRow("subfolders after the folder's own, depth first")
            << QStringLiteral("/photos/") << true << QStringLiteral("/photos")
            << topPictures()
                + QStringList{QStringLiteral("photos/.thumbs/t.jpg|.thumbs|t"),
                              QStringLiteral("photos/Sub1/z.jpg|Sub1|z"),
                              QStringLiteral("photos/sub2/x.jpg|sub2|x"),
                              QStringLiteral("photos/sub2/deeper/w.gif|deeper|w"),
                              QStringLiteral("photos/sub10/y.jpg|sub10|y")};
        QTest::newRow("doubled separators")
            << QStringLiteral("//photos//sub2") << true << QStringLiteral("/photos/sub2")
            << QStringList{QStringLiteral("photos/sub2/x.jpg|sub2|x"),
                           QStringLiteral("photos/sub2/deeper/w.gif|deeper|w")};
        QTest::newRow("link loop and a second name: each folder once")
            << QStringLiteral("/loop") << true << QStringLiteral("/loop")
            << QStringList{QStringLiteral("loop/a/p.jpg|a|p"), QStringLiteral("loop/a/b/q.jpg|b|q")};
        QTest::newRow("a phone's folder: every format that prints, in any letter case")
            << QStringLiteral("/phone") << false << QStringLiteral("/phone")
            << QStringList{QStringLiteral("phone/a.png|phone|a"),
                           QStringLiteral("phone/b.webp|phone|b"),
                           QStringLiteral("phone/c.AVIF|phone|c"),
                           QStringLiteral("phone/d.tif|phone|d"),
                           QStringLiteral("phone/e.TIFF|phone|e"),
                           QStringLiteral("phone/f.heif|phone|f"),
                           QStringLiteral("phone/IMG_0002.HEIC|phone|IMG_0002"),
                           QStringLiteral("phone/IMG_0010.heic|phone|IMG_0010")};
        // A missing folder is no failure: the search still returns true, leaves an empty table and
        // ends with the usual closing text.
        QTest::newRow("folder that is not there")
            << QStringLiteral("/nothere") << true << QStringLiteral("/nothere") << QStringList();
    }
    void search()
    {
        QFETCH(QString, folder);
        QFETCH(bool, includeSubfolders);
        QFETCH(QString, normalised);
        QFETCH(QStringList, rows);
        AppState state;
        PictureTable table;
        // A foreign column and an old row, so the test can see that a search told to start anew
        // puts its four columns in place and drops what was there.
        table.addColumn(QStringLiteral("旧"));
        table.appendRow();
        QStringList statuses;
        FolderSearch search(state, table, {}, [&](const QString &text) { statuses << text; });
        QString searched = root() + folder;
        // The folder is passed by reference and comes back normalised, so searched is compared
        // after the call. The last argument asks for a fresh table; with false the rows found are
        // added to those already there.
        QVERIFY(search.runFolderSearch(searched, includeSubfolders, true));
        QCOMPARE(searched, root() + normalised);
        QCOMPARE(table.columnCount(), 4);
        QCOMPARE(rowsOf(table, root()), rows);
        QVERIFY(!state.searching);
        QVERIFY(!state.busy);
        QCOMPARE(statuses.first(), QStringLiteral("正在搜索，请稍候...."));
        QCOMPARE(statuses.last(), completed);
        if (!rows.isEmpty())
            QCOMPARE(statuses.at(statuses.size() - 2),
                     QStringLiteral("搜索中：") + table.cellText(table.rowCount() - 1, 1));
    }

    void appendingKeepsTheRowsBefore()
    {
        AppState state;
        PictureTable table;
        FolderSearch search(state, table);
        QString first = root() + QStringLiteral("/photos/sub2");
        QString second = root() + QStringLiteral("/photos/Sub1");
        // The first call clears the table and the second appends. Sub1 would sort before sub2, so
        // the order expected here also shows that new rows go to the end and are not sorted in;
        // rowsOf checks that the numbering runs on to 2.
        search.runFolderSearch(first, false, true);
        search.runFolderSearch(second, false, false);
        QCOMPARE(rowsOf(table, root()),
                 (QStringList{QStringLiteral("photos/sub2/x.jpg|sub2|x"),
                              QStringLiteral("photos/Sub1/z.jpg|Sub1|z")}));
    }

    void unreadableFolderGivesNoRows()
    {
        if (geteuid() == 0)
            QSKIP("permissions do not stop root from reading");
        QTemporaryDir locked;
        QVERIFY(TestFiles::make(locked.path(), {QStringLiteral("open/o.jpg"), QStringLiteral("shut/s.jpg")}));
        const QString shut = locked.path() + QStringLiteral("/shut");
        // Without permissions the folder can still be seen from its parent but not listed. The
        // search must pass over it and go on, which leaves open/o.jpg alone.
        QVERIFY(QFile::setPermissions(shut, QFileDevice::Permissions()));
        AppState state;
        PictureTable table;
        FolderSearch search(state, table);
        QString folder = locked.path();
        search.runFolderSearch(folder, true, true);
        // Given back before the checks, because a failing QCOMPARE leaves the function at once and
        // the temporary folder could then not be fully removed.
        QFile::setPermissions(shut, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(table.rowCount(), 1);
        QCOMPARE(table.cellText(0, 3), QStringLiteral("o"));
    }

    // Once per folder the host gets control. "停止" pressed then is noticed right there, the
    // folder being listed having been finished; a host that is gone ends the search silently.
    void interruptedAtAFolder_data()
    {
        QTest::addColumn<int>("atFolder"); // 1 = the searched folder itself
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("lastStatus");
        // The callback comes before a folder is listed, so a stop at the first one leaves no rows.
        QTest::newRow("stop before the first folder") << 1 << "stop" << 0 << stopped;
        QTest::newRow("stop at the first subfolder") << 2 << "stop" << 7 << stopped;
        // The folders come as photos, .thumbs, empty, folder.jpg, Sub1, sub2. A stop at the sixth,
        // sub2, leaves the rows of the five before it: 7 + 1 + 0 + 0 + 1 = 9.
        QTest::newRow("stop at a later subfolder") << 6 << "stop" << 9 << stopped;
        // The last status stays the one for the seventh picture of photos, as no closing text
        // follows. The test puts the root in place of %1, since the temporary path is not known
        // here.
        QTest::newRow("window gone") << 2 << "gone" << 7
                                     << QStringLiteral("搜索中：%1/photos/photo.backup.jpg");
        QTest::newRow("program ending")
            << 2 << "quit" << 7 << QStringLiteral("搜索中：%1/photos/photo.backup.jpg");
    }
    void interruptedAtAFolder()
    {
        QFETCH(int, atFolder);
        QFETCH(QString, how);
        QFETCH(int, rows);
        QFETCH(QString, lastStatus);
        AppState state;
        PictureTable table;
        QStringList statuses;
        int folders = 0;
        // Counts the folders and acts only at the chosen one. Stop and quit are set as flags in
        // the state while the callback still returns true; a window that is gone is told by
        // returning false.
        const auto eachFolder = [&] {
            if (++folders != atFolder)
                return true;
            if (how == QLatin1String("stop"))
                state.stopRequested = true;
            if (how == QLatin1String("quit"))
                state.quitting = true;
            return how != QLatin1String("gone");
        };
        FolderSearch search(state, table, eachFolder, [&](const QString &text) { statuses << text; });
        QString folder = root() + QStringLiteral("/photos");
        search.runFolderSearch(folder, true, true);
        QCOMPARE(folders, atFolder);
        QCOMPARE(table.rowCount(), rows);
        QCOMPARE(statuses.last(), QString(lastStatus).replace(QStringLiteral("%1"), root()));
        QVERIFY(!state.searching);
        QVERIFY(!state.busy);

        // The next search starts afresh.
        if (how == QLatin1String("stop")) {
            // A stop asked for in the last search must not carry over. All 12 pictures are found,
            // 7 in photos and 5 below it, and they replace the rows of the broken-off search. The
            // quit case is left out because quitting stays set in this state.
            FolderSearch again(state, table);
            again.runFolderSearch(folder, true, true);
            QCOMPARE(table.rowCount(), 12);
        }
    }

    // While a search lets events through, another search or a drop is turned down.
    void refusedWhileBusy()
    {
        AppState state;
        PictureTable table;
        QStringList statuses;
        bool nestedSearch = true;
        bool nestedDrop = true;
        // The callback is made before the search object exists, so it reaches the object through
        // this pointer, which is set before the search runs.
        FolderSearch *outer = nullptr;
        FolderSearch search(
            state, table,
            [&] {
                // Waits until the outer search has rows, so that a nested search let in by mistake
                // would have something to clear. Once refused, nestedSearch is false and later
                // folders do not try again.
                if (table.rowCount() > 0 && nestedSearch) {
                    QString other = root() + QStringLiteral("/loop");
                    nestedSearch = outer->runFolderSearch(other, true, true);
                    nestedDrop = outer->addDroppedItems({other}, true);
                }
                return true;
            },
            [&](const QString &text) { statuses << text; });
        outer = &search;
        QString folder = root() + QStringLiteral("/photos");
        QVERIFY(search.runFolderSearch(folder, true, true));
        QVERIFY(!nestedSearch);
        QVERIFY(!nestedDrop);
        QVERIFY(statuses.contains(QStringLiteral("正在搜索，请等这次搜索完成或按“停止”后再试。")));
        QCOMPARE(table.rowCount(), 12);
        QCOMPARE(statuses.last(), completed);

        // An output run holds the flag too.
        state.busy = true;
        // Here busy is set without searching, which brings another refusal text. The call asks for
        // a fresh table, yet the 12 rows stay, so a refusal must come before anything is cleared.
        QVERIFY(!search.runFolderSearch(folder, true, true));
        QCOMPARE(statuses.last(), QStringLiteral("正在打印或输出，请等它完成后再搜索。"));
        QCOMPARE(table.rowCount(), 12);
    }

    void bigFolderArrivesInOneBatch()
    {
        QTemporaryDir big;
        QStringList names;
        for (int i = 1; i <= 5000; ++i)
            names << QStringLiteral("p%1.jpg").arg(i);
        QVERIFY(TestFiles::make(big.path(), names));
        AppState state;
        PictureTable table;
        table.resetStandardColumns();
        // Counts the insertions a view would be told of. One signal for 5000 rows means they go in
        // together; a signal for each row would make a view update 5000 times.
        QSignalSpy inserted(&table, &QAbstractItemModel::rowsInserted);
        FolderSearch search(state, table);
        QString folder = big.path();
        search.runFolderSearch(folder, false, false);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(table.rowCount(), 5000);
        // Digits count as numbers, so p10 is the tenth row and p5000 the last. Sorted as plain
        // text, p10 would be second and p999 last.
        QCOMPARE(table.cellText(4999, 3), QStringLiteral("p5000"));
        QCOMPARE(table.cellText(9, 3), QStringLiteral("p10"));
    }

    // What a name says: the extension after the last point (a name without one is all
    // extension), the caption before it, the category from the folder holding it.
    void names_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("category");
        QTest::newRow("plain") << "/home/u/照片/a.jpg" << true << "a"
                               << "照片";
        QTest::newRow("case ignored") << "/p/B.JpEg" << true << "B"
                                      << "p";
        QTest::newRow("last point counts") << "/p/photo.backup.bmp" << true << "photo.backup"
                                           << "p";
        QTest::newRow("not the last extension") << "/p/x.jpg.txt" << false << "x.jpg"
                                                << "p";
        QTest::newRow("png") << "/p/x.png" << true << "x"
                             << "p";
        QTest::newRow("a phone's HEIC") << "/p/IMG_0001.HEIC" << true << "IMG_0001"
                                        << "p";
        QTest::newRow("heif") << "/p/x.heif" << true << "x"
                              << "p";
        QTest::newRow("avif") << "/p/x.Avif" << true << "x"
                              << "p";
        QTest::newRow("an AVIF sequence, whose first frame prints") << "/p/x.avifs" << true << "x"
                                                                    << "p";
        QTest::newRow("webp") << "/p/x.webp" << true << "x"
                              << "p";
        QTest::newRow("tif") << "/p/x.tif" << true << "x"
                             << "p";
        QTest::newRow("tiff") << "/p/x.TIFF" << true << "x"
                              << "p";
        QTest::newRow("a camera's raw file is not searched for") << "/p/x.cr2" << false << "x"
                                                                 << "p";
        QTest::newRow("no point: all extension") << "/p/GIF" << true << ""
                                                 << "p";
        QTest::newRow("in the root folder") << "/a.gif" << true << "a"
                                            << "";
    }
    void names()
    {
        QFETCH(QString, path);
        QFETCH(bool, picture);
        QFETCH(QString, caption);
        QFETCH(QString, category);
        // isPicture and captionOf take the bare name, categoryOf the whole path. For /a.gif the
        // last separator is at 0, so mid(1) gives a.gif, and with nothing before that separator
        // the category is empty.
        const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        QCOMPARE(FolderSearch::isPicture(fileName), picture);
        QCOMPARE(FolderSearch::captionOf(fileName), caption);
        QCOMPARE(FolderSearch::categoryOf(path), category);
    }

    void normalisedFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("normalised");
        // The root's only separator is a trailing one and is dropped too, so the root and nothing
        // chosen both give the empty text.
        QTest::newRow("root") << "/"
                              << "";
        QTest::newRow("nothing chosen yet") << ""
                                            << "";
        QTest::newRow("trailing separator") << "/home/u/"
                                            << "/home/u";
        QTest::newRow("doubled separators") << "/home//u//"
                                            << "/home/u";
    }
    void normalisedFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, normalised);
        QCOMPARE(FolderSearch::normalisedFolder(folder), normalised);
    }
};

QUILLMERE_TEST(FolderSearchTest)
#include "FolderSearchTest.moc"
