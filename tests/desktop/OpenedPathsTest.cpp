/*
 * Checks how a list of paths is sorted into one way of opening, with the paths taken and those
 * left out, and how dropped data becomes such a list. The tests share real files and folders that
 * are made once, before them, in a temporary folder, and leave them unchanged. The table-driven
 * test writes its input and its expectations relative to that folder, and one helper turns both
 * into full paths. The other tests cover a changed current folder, mime data and the text of the
 * warning.
 */
#include "desktop/OpenedPaths.h"

#include "common/TestFiles.h"
#include "common/TestRegistry.h"
#include "readers/folders/FolderSearch.h"

#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// Test table columns hold their values as QVariant, so this type is declared as a metatype at
// global scope, ahead of its first use in a column.
Q_DECLARE_METATYPE(OpenedPaths::Opening)

// The paths of "quillmere PATH…" and of a drop sorted without a window: what opens, and what is
// named as not opened. Only names and existence count, so the files are empty.
class OpenedPathsTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;

    QString root() const { return dir.path(); }
    QStringList under(const QStringList &paths) const
    {
        QStringList full;
        // Plain joining, with no cleaning: "photos/sub/.." reaches the sorting with its dots. A
        // skipped entry has its reason after the path, so the same prefix fits it too.
        for (const QString &path : paths)
            full << root() + QLatin1Char('/') + path;
        return full;
    }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase makes Qt Test skip the test functions, so none runs without
        // its files.
        QVERIFY(dir.isValid());
        QVERIFY(TestFiles::make(root(),
                                {
                                    QStringLiteral("photos/a.jpg"),
                                    QStringLiteral("photos/sub/"),
                                    QStringLiteral("b.HEIC"),
                                    QStringLiteral("名单.TXT"),
                                    QStringLiteral("表.xlsx"),
                                    QStringLiteral("班级.qmjob"),
                                    QStringLiteral("readme.doc"),
                                    QStringLiteral("list.txt/"),
                                }));
    }

    void triage_data()
    {
        // Rows stream their values in this column order, and QFETCH finds them by these names and
        // types; a mismatch shows only at run time.
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<OpenedPaths::Opening>("opening");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("skipped");
        using O = OpenedPaths::Opening;
        QTest::newRow("nothing") << QStringList() << O::Nothing << QStringList() << QStringList();
        // The expected "photos" shows that the opened path comes back cleaned: ".." climbs out of
        // sub again.
        QTest::newRow("one folder is searched")
            << QStringList{"photos/sub/.."} << O::SearchFolder << QStringList{"photos"} << QStringList();
        QTest::newRow("a picture is added")
            << QStringList{"b.HEIC"} << O::AddItems << QStringList{"b.HEIC"} << QStringList();
        // Two of these lie inside the third, yet all three stay, in the order given.
        QTest::newRow("folders and pictures are added together")
            << QStringList{"photos/sub", "photos/a.jpg", "photos"} << O::AddItems
            << QStringList{"photos/sub", "photos/a.jpg", "photos"} << QStringList();
        QTest::newRow("a list file, its suffix in any case")
            << QStringList{"名单.TXT"} << O::ListFile << QStringList{"名单.TXT"} << QStringList();
        QTest::newRow("a folder named like a list file is a folder")
            << QStringList{"list.txt"} << O::SearchFolder << QStringList{"list.txt"} << QStringList();
        QTest::newRow("a workbook") << QStringList{"表.xlsx"} << O::Workbook << QStringList{"表.xlsx"}
                                    << QStringList();
        QTest::newRow("a job file opens alone, the first of its kind deciding")
            << QStringList{"班级.qmjob", "photos", "名单.TXT"} << O::Job << QStringList{"班级.qmjob"}
            << QStringList{"photos（作业文件只能单独打开）", "名单.TXT（作业文件只能单独打开）"};
        // With the folder first, each later path carries the reason of its own kind; in the row
        // above, the leading job file gives the reason for both.
        QTest::newRow("after a folder, a workbook is named with its own kind")
            << QStringList{"photos", "表.xlsx", "名单.TXT"} << O::SearchFolder << QStringList{"photos"}
            << QStringList{"表.xlsx（表格文件只能单独打开）", "名单.TXT（文本清单只能单独打开）"};
        // nowhere.jpg has a picture's suffix but is reported as not found, so absence counts
        // before the suffix.
        QTest::newRow("missing and unknown paths are skipped")
            << QStringList{"nowhere.jpg", "readme.doc", "photos/a.jpg"} << O::AddItems
            << QStringList{"photos/a.jpg"}
            << QStringList{
                   "nowhere.jpg（找不到）",
                   QStringLiteral(
                       "readme.doc（不是文件夹、图片（%1）、文本清单（txt）、表格文件（xlsx ods xls csv）"
                       "或作业文件（qmjob））")
                       .arg(FolderSearch::pictureExtensionsText())};
        QTest::newRow("nothing that opens")
            << QStringList{"nowhere"} << O::Nothing << QStringList() << QStringList{"nowhere（找不到）"};
    }
    void triage()
    {
        QFETCH(QStringList, paths);
        QFETCH(OpenedPaths::Opening, opening);
        QFETCH(QStringList, opened);
        QFETCH(QStringList, skipped);
        const OpenedPaths::Triage triage = OpenedPaths::triage(under(paths));
        QCOMPARE(triage.opening, opening);
        QCOMPARE(triage.opened, under(opened));
        QCOMPARE(triage.skipped, under(skipped));
    }

    // Relative paths are the current folder's, as the command line gives them.
    void relativePaths()
    {
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(root()));
        const OpenedPaths::Triage triage = OpenedPaths::triage({QStringLiteral("./photos/")});
        // The current folder belongs to the whole process. It is put back before the comparisons,
        // because a failing QCOMPARE returns at once and would leave later tests in the temporary
        // folder.
        QDir::setCurrent(before);
        QCOMPARE(triage.opening, OpenedPaths::Opening::SearchFolder);
        QCOMPARE(triage.opened, under({QStringLiteral("photos")}));
    }

    void drops()
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(root() + QStringLiteral("/表.xlsx")),
                      QUrl(QStringLiteral("https://example.org/a.jpg")),
                      QUrl::fromLocalFile(root() + QStringLiteral("/photos"))});
        // The web address has no local file and drops out; the other two keep their order.
        const QStringList paths = OpenedPaths::dropped(&data);
        QCOMPARE(paths, under({QStringLiteral("表.xlsx"), QStringLiteral("photos")}));
        QVERIFY(OpenedPaths::dropOpensAsGiven(paths));
        QVERIFY(
            OpenedPaths::dropOpensAsGiven(under({QStringLiteral("photos"), QStringLiteral("班级.qmjob")})));
        // A list file, pictures and folders are added as dropped; a job file must be one.
        QVERIFY(!OpenedPaths::dropOpensAsGiven(
            under({QStringLiteral("名单.TXT"), QStringLiteral("photos/a.jpg")})));
        // This file was not made in initTestCase, so a job file's suffix alone is not enough.
        QVERIFY(!OpenedPaths::dropOpensAsGiven(under({QStringLiteral("gone.qmjob")})));

        // A path given as plain text is not a URL, so nothing counts as dropped.
        QMimeData text;
        text.setText(QStringLiteral("/tmp/a.jpg"));
        QVERIFY(OpenedPaths::dropped(&text).isEmpty());
        QVERIFY(OpenedPaths::dropped(nullptr).isEmpty());
    }

    // The warning names ten paths at most, then how many more there are.
    void skippedMessage()
    {
        QStringList skipped;
        for (int i = 1; i <= 12; ++i)
            skipped << QStringLiteral("/p%1（找不到）").arg(i);
        QCOMPARE(OpenedPaths::skippedMessage(skipped.mid(0, 2)),
                 QStringLiteral("以下路径没有打开：\n/p1（找不到）\n/p2（找不到）"));
        const QString message = OpenedPaths::skippedMessage(skipped);
        // Of 12 entries ten are named, leaving 12 - 10 = 2 for the last line, which follows /p10
        // directly.
        QVERIFY(message.contains(QStringLiteral("\n/p10（找不到）\n……另有 2 个")));
        QVERIFY(message.endsWith(QStringLiteral("……另有 2 个")));
        QVERIFY(!message.contains(QStringLiteral("/p11")));
    }
};

QUILLMERE_TEST(OpenedPathsTest)
#include "OpenedPathsTest.moc"
