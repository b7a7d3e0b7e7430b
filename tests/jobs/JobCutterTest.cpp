/*
 * Checks how the rows of a picture table become print jobs: the captions built from a list of
 * column numbers, the cuts by category or by page, the codes replaced in header and footer, the
 * copies of each row and the job behind the settings window. Most tests fill a small table with
 * fill() and, where they cut it, let cutAll() call TableCutter::next() until atEnd(). Column
 * numbers count from 1 and are kept as typed text, so the tests also give them spaces and
 * full-width digits.
 */
#include "jobs/JobCutter.h"

#include "common/TestRegistry.h"
#include "core/ColumnRoles.h"
#include "core/PictureTable.h"
#include "core/PrintSettings.h"

#include <QTest>

using namespace JobCutter;

namespace {

// Rows of (path, category, caption A, caption B) under the standard-looking titles, with the
// running number in the first column as a folder search puts it.
void fill(PictureTable &table, const QList<QStringList> &rows)
{
    table.setTable({{QStringLiteral("序号")},
                    {QStringLiteral("图片名全称")},
                    {QStringLiteral("图片类别")},
                    {QStringLiteral("图片说明")},
                    {QStringLiteral("备注")}},
                   {});
    // The running number goes in front, so the values of a row given to fill() land in columns 2,
    // 3, 4 and 5: path, category and the two captions. A row of three values leaves column 5
    // without a cell.
    QList<QStringList> numbered;
    for (int i = 0; i < rows.size(); ++i)
        numbered.append(QStringList{QString::number(i + 1)} + rows.at(i));
    table.appendRows(numbered);
}

// Every job of the table, as a run takes them one after the other.
QList<PrintJob> cutAll(const PictureTable &table, TableCutter::Mode mode, const QString &header,
                       const QString &footer, int rows = 0, int columns = 0)
{
    TableCutter cutter(table, ColumnRoles{}, mode, rows, columns);
    QList<PrintJob> jobs;
    // Ends only because each next() takes rows from the table; a job that took none would keep
    // this loop going for ever.
    while (!cutter.atEnd())
        jobs.append(cutter.next(header, footer));
    // A wrong count gives an empty list, which then fails the caller's comparison with the jobs it
    // expects. For a table without jobs the count is not looked at here; copiesOfEachRow() does
    // that.
    if (!jobs.isEmpty() && cutter.jobCount() != jobs.size())
        return {}; // the count announced up front must be what the run gets
    return jobs;
}

} // namespace

class JobCutterTest : public QObject {
    Q_OBJECT
private slots:
    // Inner empty entries have to stay, because an entry's place decides the caption line it
    // fills: "4,,5" is three entries. Only the empty one behind a last comma goes, and empty text
    // gives no entry at all rather than one empty entry.
    void captionColumnList_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("one") << "4" << QStringList{"4"};
        QTest::newRow("trailing comma dropped") << "4," << QStringList{"4"};
        QTest::newRow("inner empty kept") << "4,,5" << QStringList{"4", "", "5"};
        QTest::newRow("spaces kept for reading") << "4, 5" << QStringList{"4", " 5"};
    }
    void captionColumnList()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, entries);
        QCOMPARE(JobCutter::captionColumnList(typed), entries);
    }

    // Each entry is one caption line, joined with "\r\n". Skipping zeros turns "4,0,5" from three
    // lines into two, but a zero at the front leaves its empty line either way: "0,4" gives
    // "\r\n张三" in both modes. A column the table does not have, such as 9 here, also gives an
    // empty line.
    void buildCaption_data()
    {
        QTest::addColumn<QString>("columns");
        QTest::addColumn<bool>("skipZero");
        QTest::addColumn<QString>("caption");
        QTest::newRow("4,0,5 skipping zero") << "4,0,5" << true << "张三\r\n班长";
        QTest::newRow("4,0,5 keeping zero") << "4,0,5" << false << "张三\r\n\r\n班长";
        QTest::newRow("0,4 skipping zero") << "0,4" << true << "\r\n张三";
        QTest::newRow("0,4 keeping zero") << "0,4" << false << "\r\n张三";
        QTest::newRow("empty list") << "" << true << "";
        QTest::newRow("4 and a comma") << "4," << false << "张三";
        QTest::newRow("beyond the table") << "9,4" << false << "\r\n张三";
        QTest::newRow("full-width digit") << "５" << false << "班长";
    }
    void buildCaption()
    {
        QFETCH(QString, columns);
        QFETCH(bool, skipZero);
        QFETCH(QString, caption);
        PictureTable table;
        // Column 4 holds 张三 and column 5 holds 班长, the two texts the expected captions are made
        // of.
        fill(table,
             {{QStringLiteral("/a.jpg"), QStringLiteral("一班"), QStringLiteral("张三"),
               QStringLiteral("班长")}});
        QCOMPARE(JobCutter::buildCaption(table, 0, JobCutter::captionColumnList(columns), skipZero), caption);
    }

    void byCategory()
    {
        PictureTable table;
        fill(table,
             {{"/a1.jpg", "A", "a1"},
              {"/a2.jpg", "A", "a2"},
              {"/b1.jpg", "B", "b1"},
              {"/a3.jpg", "A", "a3"},
              {"/a4.jpg", "a", "a4"}});
        // Both letter cases of the category code are in the header, so that each is seen to be
        // replaced.
        const QList<PrintJob> jobs = cutAll(table, TableCutter::Mode::ByCategory, QStringLiteral("&f班 &F"),
                                            QStringLiteral("第&p页"));
        QCOMPARE(jobs.size(), 4); // A A | B | A | a: runs in table order, letter case counts
        QCOMPARE(jobs.at(0).paths, (QStringList{"/a1.jpg", "/a2.jpg"}));
        QCOMPARE(jobs.at(0).captions, (QStringList{"a1", "a2"}));
        QCOMPARE(jobs.at(0).header, QStringLiteral("A班 A"));
        QCOMPARE(jobs.at(0).footer, QStringLiteral("第&p页")); // left for the page
        QCOMPARE(jobs.at(1).paths, QStringList{"/b1.jpg"});
        QCOMPARE(jobs.at(1).header, QStringLiteral("B班 B"));
        QCOMPARE(jobs.at(2).header, QStringLiteral("A班 A"));
        QCOMPARE(jobs.at(3).header, QStringLiteral("a班 a"));
        // An empty table is at its end from the start, and next() may still be called there: it
        // returns an empty job.
        QVERIFY(cutAll(PictureTable{}, TableCutter::Mode::ByCategory, {}, {}).isEmpty());
        QCOMPARE(TableCutter(PictureTable{}, ColumnRoles{}, TableCutter::Mode::ByPage).next({}, {}),
                 PrintJob{});
    }

    // A page holds rows × columns cards, so 26 rows on 5 x 5 give pages of 25 and 1. If either
    // number is zero or less, both fall back to 5: with 0 x 3 the 30 rows are cut as 25 and 5, not
    // by threes. The square of 46341 is 2,147,488,281, just above the largest 32-bit int of
    // 2,147,483,647, and has to count as a page with room for all rows.
    void byPage_data()
    {
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QList<int>>("cards");
        QTest::newRow("26 rows on 5 x 5")
            << 26 << 5 << 5 << QStringList{"1/2 甲", "2/2 乙"} << QList<int>{25, 1};
        QTest::newRow("exactly one page") << 4 << 2 << 2 << QStringList{"1/1 甲"} << QList<int>{4};
        QTest::newRow("zero grid is 5 x 5")
            << 30 << 0 << 3 << QStringList{"1/2 甲", "2/2 乙"} << QList<int>{25, 5};
        QTest::newRow("negative grid is 5 x 5") << 3 << -1 << -1 << QStringList{"1/1 甲"} << QList<int>{3};
        // 46341 × 46341 overflowed to a negative page of cards: empty jobs without end.
        QTest::newRow("46341 x 46341 is one page")
            << 3 << 46341 << 46341 << QStringList{"1/1 甲"} << QList<int>{3};
    }
    void byPage()
    {
        QFETCH(int, rowCount);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QStringList, headers);
        QFETCH(QList<int>, cards);
        PictureTable table;
        QList<QStringList> data;
        // Row 0 is 首, rows 1 to 24 are 甲 and later ones 乙. A full first page of 25 thus starts
        // with 首 and ends with 甲, and the expected header "1/2 甲" shows that a page is named after
        // its last row.
        for (int i = 0; i < rowCount; ++i) // the first row differs from the rest of its page
            data.append({QStringLiteral("/p%1.jpg").arg(i),
                         i == 0       ? "首"
                             : i < 25 ? "甲"
                                      : "乙",
                         QStringLiteral("c%1").arg(i)});
        fill(table, data);
        // Here a job is one page, so the page number and the page count are already filled in,
        // unlike the footer of a job by category, which may run over several pages.
        const QList<PrintJob> jobs = cutAll(table, TableCutter::Mode::ByPage, QStringLiteral("&P/&a &F"),
                                            QStringLiteral("&p"), rows, columns);
        QStringList actualHeaders;
        QList<int> actualCards;
        for (const PrintJob &job : jobs) {
            actualHeaders << job.header;
            actualCards << int(job.paths.size());
            QCOMPARE(job.captions.size(), job.paths.size());
        }
        // These two come first because a failed comparison leaves the test: last() below must not
        // be called on an empty list, which is what cutAll() returns when the counts disagree.
        QCOMPARE(actualHeaders, headers);
        QCOMPARE(actualCards, cards);
        // The last row of the table has to be the last card, so no row was lost at the end.
        QCOMPARE(jobs.last().paths.last(), QStringLiteral("/p%1.jpg").arg(rowCount - 1));
        QCOMPARE(jobs.last().footer, QString::number(jobs.size()));
    }

    // The question shows the column numbers as they were typed, not as they are read: " ２" keeps
    // its space and its full-width digit, hence the two spaces in the second text. Without
    // categories the first sentence changes and the category column is not mentioned.
    void columnRolesQuestion()
    {
        ColumnRoles roles;
        roles.captionColumns = QStringLiteral("4,5");
        QCOMPARE(JobCutter::columnRolesQuestion(roles, true),
                 QStringLiteral("〖图片的分类〗在第 3 列；要打印的〖图片的位置〗在第 2 列；"
                                "〖图片说明〗在第｛ 4,5 ｝列。"));
        roles.locationColumn = QStringLiteral(" ２");
        QCOMPARE(JobCutter::columnRolesQuestion(roles, false),
                 QStringLiteral("所有图片不分类打印。要打印的〖图片的位置〗在第  ２ 列；"
                                "〖图片说明〗在第｛ 4,5 ｝列。"));
    }

    // This job has 100 places whatever the table holds: three rows here and 97 empty ones, and 100
    // empty ones for an empty table. The header takes the category of the first row, 一班, so "&F班"
    // becomes "一班班"; the other rows are 二班 and would show if a later one were used.
    void settingsJob()
    {
        PictureTable table;
        fill(table, {{"/a.jpg", "一班", "张三"}, {"/b.jpg", "二班", "李四"}, {"/c.jpg", "二班", "王五"}});
        ColumnRoles roles;
        roles.captionColumns = QStringLiteral("0,4");
        const PrintJob job = JobCutter::settingsJob(table, roles, QStringLiteral("&F班"),
                                                    QStringLiteral("&p"));
        QCOMPARE(job.paths.size(), 100);
        QCOMPARE(job.captions.size(), 100);
        QCOMPARE(job.paths.mid(0, 4), (QStringList{"/a.jpg", "/b.jpg", "/c.jpg", ""}));
        QCOMPARE(job.captions.at(1), QStringLiteral("\r\n李四")); // "0" skipped, still a line
        QCOMPARE(job.captions.at(3), QString());
        QCOMPARE(job.header, QStringLiteral("一班班"));
        QCOMPARE(job.footer, QStringLiteral("&p"));
        QCOMPARE(JobCutter::settingsJob(PictureTable{}, roles, {}, {}).paths, QStringList(100, QString()));
    }

    // Each row prints its cards one after the other: as many as its cell of a column titled
    // "份数" says, or where there is none or the cell gives no count, as many as 每张打印份数. A page takes the cards that fit and the next page goes on with the
    // row; jobs by category gather the cards of a run of rows, a row of none passed over. Page
    // numbers, page counts and categories count the cards printed.
    void copiesOfEachRow_data()
    {
        // Three rows a, b and c of the categories 甲, 乙 and 甲, cut by pages of 2 x 2. Each expected
        // job is written as its header, a colon and its cards.
        QTest::addColumn<bool>("byPage");
        QTest::addColumn<int>("copiesEach");
        QTest::addColumn<QStringList>("counts"); // the 份数 column; none when empty
        QTest::addColumn<QStringList>("jobs");   // header: cards
        // Three times three is nine cards, so pages of 4, 4 and 1. Page 1 ends with the first card
        // of b and is therefore named 乙, though most of it is a.
        QTest::newRow("three of each, 4 to a page")
            << true << 3 << QStringList{} << QStringList{"1/3 乙: a a a b", "2/3 甲: b b c c", "3/3 甲: c"};
        // The empty cell takes the general 3, so the counts are 2, 3 and 5: ten cards on pages of
        // 4, 4 and 2.
        QTest::newRow("the column's counts")
            << true << 3 << QStringList{"2", "", "5"}
            << QStringList{"1/3 乙: a a b b", "2/3 甲: b c c c", "3/3 甲: c c"};
        // A count of 0 is a real count and removes a, while the word in b's cell is no count and
        // falls back to 1. The full-width ３ is read as 3, which makes four cards and one page.
        QTest::newRow("0 leaves a row out, a word is as 每张打印份数")
            << true << 1 << QStringList{"0", "两份", "３"} << QStringList{"1/1 甲: b c c c"};
        QTest::newRow("每张打印份数 serves the cells of no count")
            << true << 2 << QStringList{"", "两", "1"} << QStringList{"1/2 乙: a a b b", "2/2 甲: c"};
        // Too large, negative and fractional counts are refused rather than cut to fit: each row
        // falls back to the general count, which is one here.
        QTest::newRow("a bad count is one")
            << true << 1 << QStringList{"150", "-1", "2.5"} << QStringList{"1/1 甲: a b c"};
        QTest::newRow("three of each, by category")
            << false << 3 << QStringList{} << QStringList{"甲: a a a", "乙: b b b", "甲: c c c"};
        // With b printed, a and c are two jobs, as in the case above. With b left out they follow
        // each other in the same category 甲 and become one job.
        QTest::newRow("a row of none joins its neighbours")
            << false << 1 << QStringList{"1", "0", "2"} << QStringList{"甲: a c c"};
        QTest::newRow("nothing to print") << false << 1 << QStringList{"0", "0", "0"} << QStringList{};
    }
    void copiesOfEachRow()
    {
        QFETCH(bool, byPage);
        QFETCH(int, copiesEach);
        QFETCH(QStringList, counts);
        QFETCH(QStringList, jobs);
        PictureTable table;
        // Built here rather than with fill(), since the count column is recognised by its title
        // and must be missing in the cases that give no counts.
        QList<PictureTable::Column> columns{{QStringLiteral("序号")},
                                            {QStringLiteral("图片名全称")},
                                            {QStringLiteral("图片类别")},
                                            {QStringLiteral("图片说明")}};
        if (!counts.isEmpty())
            columns.append({QStringLiteral("份数")});
        QList<QStringList> rows{{"1", "a", "甲", "a"}, {"2", "b", "乙", "b"}, {"3", "c", "甲", "c"}};
        // A case gives either no counts or one for each of the three rows; more would write past
        // the rows.
        for (qsizetype i = 0; i < counts.size(); ++i)
            rows[i].append(counts.at(i));
        table.setTable(columns, rows);
        PrintSettings s = PrintSettings::windowDefaults();
        s.rows = s.columns = 2;
        s.copiesEach = copiesEach;
        // This constructor takes the settings, which bring both the grid and the general count,
        // where cutAll() passes the grid alone.
        TableCutter cutter(table, ColumnRoles{},
                           byPage ? TableCutter::Mode::ByPage : TableCutter::Mode::ByCategory, s);
        QStringList cut;
        while (!cutter.atEnd()) {
            const PrintJob job = cutter.next(byPage ? QStringLiteral("&p/&a &f") : QStringLiteral("&f"),
                                             QString());
            // Path and caption of a row are the same letter, so this shows that the two lists stay
            // in step when a row is repeated or left out.
            QCOMPARE(job.captions, job.paths);
            cut << job.header + QStringLiteral(": ") + job.paths.join(QLatin1Char(' '));
        }
        QCOMPARE(cut, jobs);
        // Asked after the last job, the count is still that of the whole table, and 0 when nothing
        // is printed.
        QCOMPARE(cutter.jobCount(), int(jobs.size()));
    }

    // The settings window's job keeps the rows with their counts, so that its preview shows the
    // cards of the count typed into the window, or of the column where there is one.
    void settingsJobOfRows()
    {
        PictureTable table;
        fill(table, {{"/a.jpg", "一班", "张三"}, {"/b.jpg", "一班", "李四"}});
        PrintJob job = JobCutter::settingsJob(table, ColumnRoles{}, QString(), QString());
        // -1 marks a row without a count of its own, to be filled in later by cardsOfRows(). The
        // table has two rows, so the third value belongs to an empty place.
        QCOMPARE(job.copies.mid(0, 3), (QList<int>{-1, -1, -1}));
        // With 2 for the rows marked -1, a and b give two cards each, and the fifth place is
        // empty.
        QCOMPARE(cardsOfRows(job, 2).paths.mid(0, 5),
                 (QStringList{"/a.jpg", "/a.jpg", "/b.jpg", "/b.jpg", ""}));
        // The count column becomes the sixth, so each row carries an empty cell for 备注 before its
        // count. setTable() replaces the rows that fill() put in.
        table.setTable(table.columns() << PictureTable::Column{QStringLiteral("份数")},
                       {{"1", "/a.jpg", "一班", "张三", "", "3"}, {"2", "/b.jpg", "一班", "李四", "", "0"}});
        job = JobCutter::settingsJob(table, ColumnRoles{}, QString(), QString());
        QCOMPARE(job.copies.mid(0, 3), (QList<int>{3, 0, -1}));
        // The counts 3 and 0 win over the 2 passed in: three cards of a, none of b, then empty
        // places. A 0 must therefore stay distinct from -1, which would have given two cards of b.
        QCOMPARE(cardsOfRows(job, 2).paths.mid(0, 5), (QStringList{"/a.jpg", "/a.jpg", "/a.jpg", "", ""}));
        const PrintJob cards = cardsOfRows(job, 2);
        QCOMPARE(cardsOfRows(cards, 5), cards); // a job of cards stays as it is
    }
};

QUILLMERE_TEST(JobCutterTest)
#include "JobCutterTest.moc"
