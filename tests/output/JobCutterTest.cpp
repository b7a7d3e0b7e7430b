/*
 * Checks how a table of pictures is cut into print jobs, how a caption is joined from a typed list
 * of columns, and how the codes in headers and footers are replaced. Tables come from fill, and
 * the cutting tests run a TableCutter to its end through cutAll, then compare the jobs with
 * expected lists. Functions ending in _data supply rows to the test of the same name, which Qt
 * Test runs once per row. The tests share no state, since each builds its own table.
 */
#include "common/TestRegistry.h"

#include "core/ColumnRoles.h"
#include "core/PictureTable.h"
#include "output/JobCutter.h"

#include <QTest>

using namespace JobCutter;

namespace {

// Rows of (path, category, caption A, caption B) under the standard-looking titles, with the
// running number in the first column as a folder search puts it.
void fill(PictureTable &table, const QList<QStringList> &rows)
{
    // Columns are counted from 1 in the roles: the path lands in column 2, the category in 3 and
    // the captions in 4 and 5. Rows may be shorter than the titles; byCategory gives three cells,
    // so with the number its rows have four.
    table.setTable({{QStringLiteral("序号")}, {QStringLiteral("图片名全称")},
                    {QStringLiteral("图片类别")}, {QStringLiteral("图片说明")}, {QStringLiteral("备注")}},
                   {});
    QList<QStringList> numbered;
    for (int i = 0; i < rows.size(); ++i)
        numbered.append(QStringList{QString::number(i + 1)} + rows.at(i));
    table.appendRows(numbered);
}

// Every job of the table, as a run takes them one after the other.
QList<PrintJob> cutAll(const PictureTable &table, TableCutter::Mode mode, const QString &header,
                       const QString &footer, int rows = 0, int columns = 0)
{
    // The default roles are used throughout, so the cells fill writes must stand where those roles
    // look for them. The grid matters to the ByPage tests; the others leave it at 0 × 0.
    TableCutter cutter(table, ColumnRoles{}, mode, rows, columns);
    QList<PrintJob> jobs;
    // atEnd is asked before each next, so an empty table gives an empty list and not one empty
    // job. The loop ends only because next moves the cutter on.
    while (!cutter.atEnd())
        jobs.append(cutter.next(header, footer));
    // A wrong count is turned into an empty list, which fails the callers' comparisons. With no
    // jobs at all the count is not compared.
    if (!jobs.isEmpty() && cutter.jobCount() != jobs.size())
        return {}; // the count announced up front must be what the run gets
    return jobs;
}

} // namespace

class JobCutterTest : public QObject {
    Q_OBJECT
private slots:
    void captionColumnList_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("one") << "4" << QStringList{"4"};
        QTest::newRow("trailing comma dropped") << "4," << QStringList{"4"};
        // Only the comma at the end goes without an entry. An empty place between two commas keeps
        // its own, so later entries do not move up.
        QTest::newRow("inner empty kept") << "4,,5" << QStringList{"4", "", "5"};
        QTest::newRow("spaces kept for reading") << "4, 5" << QStringList{"4", " 5"};
    }
    void captionColumnList()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, entries);
        QCOMPARE(JobCutter::captionColumnList(typed), entries);
    }

    void buildCaption_data()
    {
        QTest::addColumn<QString>("columns");
        QTest::addColumn<bool>("skipZero");
        QTest::addColumn<QString>("caption");
        // Column 4 holds 张三 and column 5 holds 班长. A skipped 0 between them adds no line, while a
        // kept one adds an empty line.
        QTest::newRow("4,0,5 skipping zero") << "4,0,5" << true << "张三\r\n班长";
        QTest::newRow("4,0,5 keeping zero") << "4,0,5" << false << "张三\r\n\r\n班长";
        // At the start of the list a 0 leaves an empty first line whether zeros are skipped or
        // not, so both rows expect the same caption.
        QTest::newRow("0,4 skipping zero") << "0,4" << true << "\r\n张三";
        QTest::newRow("0,4 keeping zero") << "0,4" << false << "\r\n张三";
        QTest::newRow("empty list") << "" << true << "";
        QTest::newRow("4 and a comma") << "4," << false << "张三";
        // The table has five columns; column 9 has no cell and counts as an empty line, not as an
        // error.
        QTest::newRow("beyond the table") << "9,4" << false << "\r\n张三";
        QTest::newRow("full-width digit") << "５" << false << "班长";
    }
    void buildCaption()
    {
        QFETCH(QString, columns);
        QFETCH(bool, skipZero);
        QFETCH(QString, caption);
        PictureTable table;
        fill(table, {{QStringLiteral("/a.jpg"), QStringLiteral("一班"), QStringLiteral("张三"),
                      QStringLiteral("班长")}});
        QCOMPARE(JobCutter::buildCaption(table, 0, JobCutter::captionColumnList(columns), skipZero), caption);
    }

    void byCategory()
    {
        PictureTable table;
        // The second run of A and the lower-case a show that rows are neither gathered by category
        // nor sorted: a new job starts wherever the category differs from the row before.
        fill(table, {{"/a1.jpg", "A", "a1"}, {"/a2.jpg", "A", "a2"}, {"/b1.jpg", "B", "b1"},
                     {"/a3.jpg", "A", "a3"}, {"/a4.jpg", "a", "a4"}});
        const QList<PrintJob> jobs = cutAll(table, TableCutter::Mode::ByCategory,
                                            QStringLiteral("&f班 &F"), QStringLiteral("第&p页"));
        QCOMPARE(jobs.size(), 4); // A A | B | A | a: runs in table order, letter case counts
        QCOMPARE(jobs.at(0).paths, (QStringList{"/a1.jpg", "/a2.jpg"}));
        QCOMPARE(jobs.at(0).captions, (QStringList{"a1", "a2"}));
        QCOMPARE(jobs.at(0).header, QStringLiteral("A班 A"));
        QCOMPARE(jobs.at(0).footer, QStringLiteral("第&p页")); // left for the page
        QCOMPARE(jobs.at(1).paths, QStringList{"/b1.jpg"});
        QCOMPARE(jobs.at(1).header, QStringLiteral("B班 B"));
        QCOMPARE(jobs.at(2).header, QStringLiteral("A班 A"));
        QCOMPARE(jobs.at(3).header, QStringLiteral("a班 a"));
        QVERIFY(cutAll(PictureTable{}, TableCutter::Mode::ByCategory, {}, {}).isEmpty());
        // Calling next with nothing left must give a default job. The temporary table lives to the
        // end of the full expression, so it still exists while next runs.
        QCOMPARE(TableCutter(PictureTable{}, ColumnRoles{}, TableCutter::Mode::ByPage).next({}, {}),
                 PrintJob{});
    }

    void byPage_data()
    {
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QList<int>>("cards");
        // 5 × 5 is 25 cards a page, so 26 rows make two jobs of 25 and 1, and the headers count
        // them as 1/2 and 2/2.
        QTest::newRow("26 rows on 5 x 5") << 26 << 5 << 5 << QStringList{"1/2 甲", "2/2 乙"}
                                          << QList<int>{25, 1};
        QTest::newRow("exactly one page") << 4 << 2 << 2 << QStringList{"1/1 甲"} << QList<int>{4};
        // One zero is enough to drop the whole grid: 0 × 3 becomes 5 × 5, so 30 rows give 25 and 5
        // cards.
        QTest::newRow("zero grid is 5 x 5") << 30 << 0 << 3 << QStringList{"1/2 甲", "2/2 乙"}
                                            << QList<int>{25, 5};
        QTest::newRow("negative grid is 5 x 5") << 3 << -1 << -1 << QStringList{"1/1 甲"}
                                                << QList<int>{3};
        // 46341 × 46341 overflowed to a negative page of cards: empty jobs without end.
        QTest::newRow("46341 x 46341 is one page") << 3 << 46341 << 46341 << QStringList{"1/1 甲"}
                                                   << QList<int>{3};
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
        // Row 0 is 首, rows 1 to 24 are 甲 and the rest 乙. The first header is expected to say 甲, so
        // a page's category must not be read from its first row.
        for (int i = 0; i < rowCount; ++i) // the first row differs from the rest of its page
            data.append({QStringLiteral("/p%1.jpg").arg(i),
                         i == 0 ? "首" : i < 25 ? "甲" : "乙", QStringLiteral("c%1").arg(i)});
        fill(table, data);
        const QList<PrintJob> jobs = cutAll(table, TableCutter::Mode::ByPage,
                                            QStringLiteral("&P/&a &F"), QStringLiteral("&p"), rows,
                                            columns);
        QStringList actualHeaders;
        QList<int> actualCards;
        for (const PrintJob &job : jobs) {
            actualHeaders << job.header;
            actualCards << int(job.paths.size());
            QCOMPARE(job.captions.size(), job.paths.size());
        }
        QCOMPARE(actualHeaders, headers);
        QCOMPARE(actualCards, cards);
        // With 26 rows this is /p25.jpg: the last job must end on the table's last row. An empty
        // list of jobs has already failed the header comparison above, so last() has an element to
        // return.
        QCOMPARE(jobs.last().paths.last(), QStringLiteral("/p%1.jpg").arg(rowCount - 1));
        // By page, each job is one page and &p is replaced during cutting, so the last footer
        // equals the number of jobs. By category it stays in the text.
        QCOMPARE(jobs.last().footer, QString::number(jobs.size()));
    }

    void columnRolesQuestion()
    {
        ColumnRoles roles;
        roles.captionColumns = QStringLiteral("4,5");
        QCOMPARE(JobCutter::columnRolesQuestion(roles, true),
                 QStringLiteral("〖图片的分类〗在第 3 列；要打印的〖图片的位置〗在第 2 列；"
                                "〖图片说明〗在第｛ 4,5 ｝列。"));
        // The column is quoted as typed, leading space and full-width digit included, which is why
        // the expected text has two spaces before ２.
        roles.locationColumn = QStringLiteral(" ２");
        QCOMPARE(JobCutter::columnRolesQuestion(roles, false),
                 QStringLiteral("所有图片不分类打印。要打印的〖图片的位置〗在第  ２ 列；"
                                "〖图片说明〗在第｛ 4,5 ｝列。"));
    }

    void settingsJob()
    {
        PictureTable table;
        fill(table, {{"/a.jpg", "一班", "张三"}, {"/b.jpg", "二班", "李四"}, {"/c.jpg", "二班", "王五"}});
        ColumnRoles roles;
        roles.captionColumns = QStringLiteral("0,4");
        const PrintJob job = JobCutter::settingsJob(table, roles, QStringLiteral("&F班"),
                                                    QStringLiteral("&p"));
        // The job has 100 cards whatever the table holds: three rows fill the first three, and
        // empty paths and captions fill the rest.
        QCOMPARE(job.paths.size(), 100);
        QCOMPARE(job.captions.size(), 100);
        QCOMPARE(job.paths.mid(0, 4), (QStringList{"/a.jpg", "/b.jpg", "/c.jpg", ""}));
        QCOMPARE(job.captions.at(1), QStringLiteral("\r\n李四")); // "0" skipped, still a line
        QCOMPARE(job.captions.at(3), QString());
        // &F takes the category of the first row, 一班, and the 班 typed after it follows, hence the
        // doubled character.
        QCOMPARE(job.header, QStringLiteral("一班班"));
        QCOMPARE(job.footer, QStringLiteral("&p"));
        QCOMPARE(JobCutter::settingsJob(PictureTable{}, roles, {}, {}).paths,
                 QStringList(100, QString()));
    }
};

QUILLMERE_TEST(JobCutterTest)
#include "JobCutterTest.moc"
