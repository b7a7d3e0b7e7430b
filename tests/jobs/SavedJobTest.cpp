/*
 * Tests that a job written to a file comes back as it was, and that a damaged or foreign file is
 * refused with a message telling what is wrong. Jobs go out through save or toJson and return
 * through open or fromJson; the folder handed along decides which picture paths are written
 * relative and where they are found again. Two job builders serve several tests: one gives values
 * away from the defaults for the round trips, the other a small job whose text is altered piece by
 * piece. Where an altered text may still be readable, the job that results is held against the
 * bounds of the settings. The slots share one temporary folder, which needs its picture in place
 * before the tests run.
 */
#include "jobs/SavedJob.h"

#include "common/TestFiles.h"
#include "common/TestRegistry.h"
#include "core/PictureTable.h"
#include "core/TypedNumber.h"
#include "jobs/PictureCheck.h"
#include "output/RunGeometry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <cmath>
#include <limits>

namespace {

// Written in the rows of badFiles_data whose text must be read; badFiles then expects a job of one
// row instead of a message.
const char *const Accepted = "";

// A job that differs from every default: each field must travel, not fall back.
SavedJob everyField(const QString &folder)
{
    SavedJob job;
    job.columns = {{QStringLiteral("序号"), 60, Qt::AlignRight},
                   {QStringLiteral("图片名全称"), 220, Qt::AlignLeft},
                   {QStringLiteral("班级"), 90, Qt::AlignHCenter},
                   {QStringLiteral("姓名"), 0, Qt::AlignLeft}};
    // The cells hold what a writer could spoil: a path below the folder and one outside it,
    // quotes, a comma and a tab inside a text, empty cells, and a character beyond the 16-bit
    // range. Each row has four cells because there are four columns.
    job.rows = {{QStringLiteral("1"), folder + QStringLiteral("/照片/王小明.jpg"), QStringLiteral("一班"),
                 QStringLiteral("王小明")},
                {QStringLiteral("2"), QStringLiteral("/别处/李 四.png"), QStringLiteral("一班"),
                 QStringLiteral("\"李四\", 第二行\t有制表符")},
                {QString(), QString(), QStringLiteral("二班"), QStringLiteral("∑ 🙂")}};
    job.roles = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4,1"), true};
    job.header = QStringLiteral("&f 第&p页 共&a页");
    job.footer = QStringLiteral("\"引号\" \\ &y-&m-&d");
    PrintSettings &s = job.settings;
    s.printerName = QStringLiteral("办公室/草稿");
    s.orientation = 1;
    s.paperWidth = 2159;
    s.paperHeight = 0;
    s.copies = 3;
    // The highest fit mode a file may hold, as modes run from 0 to 6.
    s.fitMode = 6;
    s.marginTop = -12;
    s.marginBottom = 12000;
    s.marginLeft = 1;
    s.marginRight = -12000;
    s.headerOffset = 95;
    s.footerOffset = 96;
    s.bodyFont = {0, 1, 0, 1, 0, 12, QStringLiteral("楷体")};
    s.headerFont = {0, 0, 1, 0, 1, 512, QStringLiteral("Noto Sans CJK SC")};
    s.footerFont = {0, 1, 1, 1, 1, 1, QString()};
    s.headerAlign = 2;
    s.footerAlign = 0;
    s.rows = 0;
    // The upper bound for rows and columns, as 99 is for the copies of each row below; a bound
    // that is one too strict when reading makes the round trip fail here.
    s.columns = 1000;
    s.rowSpacing = -100000;
    s.columnSpacing = 7;
    // Neither 0.8999999f nor a third has a short exact decimal form, so the writer must give
    // enough digits for the reader to arrive at the same float. The text area adds a number small
    // enough to be written with an exponent, and both ends of the allowed range.
    s.photoArea = {0.1f, -0.25f, 0.8999999f, 1.0f / 3};
    s.textArea = {-12000.0f, 0.7f, 1e-7f, 12000.0f};
    s.captionAlign = 1;
    s.toImageFiles = 1;
    s.imageFormat = 5;
    s.optimisation = 0;
    s.photoWidth = 405;
    s.photoHeight = 12000;
    s.cutMarks = 1;
    s.copiesEach = 99;
    return job;
}

// Gives empty bytes when the file cannot be opened, so a caller sees the failure as a text that
// does not match.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Cuts an existing file to nothing before writing. False when the file cannot be opened or takes
// fewer bytes than were given.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Copies files and makes the folders they need, so an empty folder is left out. QFile::copy does
// not overwrite, which makes the copy fail if a target file is already there.
bool copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // What follows the length of the source folder keeps its leading slash: from "/t/a", the
        // file "/t/a/b/c.png" gives "/b/c.png", which is put after the target folder.
        const QString target = to + file.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

// Every number of a job that was read is one a job may hold.
bool withinBounds(const SavedJob &job)
{
    using namespace SettingsBounds;
    const PrintSettings &s = job.settings;
    const auto in = [](int value, int low, int high) { return value >= low && value <= high; };
    // A comparison with NaN is false, so a fraction that is not a number fails here just as one
    // that is too large does.
    const auto fraction = [](float value) { return std::abs(value) <= float(CardFraction); };
    // The picture format starts at 1 and not at 0: a job that holds 0 is written with a named
    // format, so no job that was read may have 0.
    bool ok = in(s.copies, 0, Copies) && in(s.orientation, 0, 1) && in(s.paperWidth, 0, PaperSide)
        && in(s.paperHeight, 0, PaperSide) && in(s.fitMode, 0, FitModes - 1) && in(s.rows, 0, Count)
        && in(s.columns, 0, Count) && in(s.rowSpacing, -Spacing, Spacing)
        && in(s.columnSpacing, -Spacing, Spacing) && in(s.imageFormat, 1, 5) && in(s.optimisation, 0, 5)
        && in(s.headerAlign, 0, 2) && in(s.captionAlign, 0, 2) && in(s.photoWidth, 0, PaperSide)
        && in(s.photoHeight, 0, PaperSide) && in(s.cutMarks, 0, 1) && in(s.copiesEach, 0, CopiesEach);
    // Margins and offsets may be negative, so their range reaches equally far on both sides of 0.
    for (int length :
         {s.marginTop, s.marginBottom, s.marginLeft, s.marginRight, s.headerOffset, s.footerOffset})
        ok = ok && in(length, -Length, Length);
    for (const FontSpec *font : {&s.bodyFont, &s.headerFont, &s.footerFont})
        ok = ok && in(font->size, 1, FontSize);
    for (const CardRect *area : {&s.photoArea, &s.textArea})
        ok = ok && fraction(area->left) && fraction(area->top) && fraction(area->width)
            && fraction(area->height);
    // A row shorter or longer than the list of columns would leave cells without a column or
    // columns without a cell.
    for (const QStringList &row : job.rows)
        ok = ok && row.size() == job.columns.size();
    // The roles name columns as the print group reads them: 1 to 10000, the caption's entries 0
    // to 10000 and at most 100 of them.
    const auto column = [](const QString &typed, int low) {
        return TypedNumber::readInt(typed) >= low && TypedNumber::readInt(typed) <= 10000;
    };
    ok = ok && column(job.roles.locationColumn, 1) && column(job.roles.categoryColumn, 1);
    // Splitting keeps empty parts: "4," gives "4" and an empty entry, and the loop below puts the
    // empty one through the same range check.
    const QStringList entries = job.roles.captionColumns.split(QLatin1Char(','));
    ok = ok && entries.size() <= 101; // a trailing comma makes one empty entry more
    for (const QString &entry : entries)
        ok = ok && column(entry, 0);
    return ok;
}

} // namespace

// Qt runs initTestCase first and then the other private slots in the order they stand; a slot
// whose name ends in _data fills the table for the slot of the same name, which runs once for each
// row. Tests that write files use names of their own in the shared folder, so that one does not
// find what another left.
class SavedJobTest : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object and is removed with it, contents included. A file that
    // cannot be deleted would keep the folder from going, which is why protectedJobFile takes its
    // attribute off again.
    QTemporaryDir dir;

    // A small job as the program writes it, with its pictures in the folder: the base the bad
    // files are made from.
    QByteArray baseText() const
    {
        // Other tests search this job's text for exact pieces such as "rows": 5, "width":60 or
        // "location": "2". Changing a value here, or a default it relies on, means changing those
        // pieces too; badFiles_data stops the program when one is not found.
        SavedJob job;
        job.columns = {{QStringLiteral("序号"), 60, Qt::AlignRight},
                       {QStringLiteral("图片名全称"), 220, Qt::AlignLeft},
                       {QStringLiteral("图片类别"), 90, Qt::AlignLeft},
                       {QStringLiteral("图片说明"), 100, Qt::AlignLeft}};
        job.rows = {{QStringLiteral("1"), dir.filePath(QStringLiteral("照片/a.png")), QStringLiteral("一班"),
                     QStringLiteral("a")}};
        job.settings = PrintSettings::windowDefaults();
        job.settings.confirmed = 0;
        // The row "card far off" replaces the text "height": 0.9, which fits the photo area alone,
        // since the text area has 0.9 as its top and 0.1 as its height. It also needs the float
        // written in its short form: 0.9f is really 0.89999997…, and those digits would not be
        // found.
        job.settings.photoArea = {0, 0, 1, 0.9f};
        job.settings.textArea = {0, 0.9f, 1, 0.1f};
        // Relative to the shared folder the picture is written as "照片/a.png", the text the row "a
        // missing picture" replaces.
        return job.toJson(dir.path());
    }

private slots:
    // When a check fails here, Qt runs none of the tests, so they can rely on the folder and the
    // picture.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(TestFiles::writePicture(dir.filePath(QStringLiteral("照片/a.png")), {40, 30}, Qt::red));
    }

    // Saved and opened again, a job is the job it was, down to the last bit of a card fraction;
    // the file is readable text with the format and version first.
    void everyFieldTravels()
    {
        const SavedJob job = everyField(dir.path());
        const QString path = dir.filePath(QStringLiteral("全部.qmjob"));
        // save returns its message, and no text means that the job was saved.
        QCOMPARE(job.save(path), QString());
        QString error;
        const std::optional<SavedJob> opened = SavedJob::open(path, &error);
        QVERIFY2(opened, qPrintable(error));
        // Compared part by part, so that a failure tells which part of the job did not survive the
        // file.
        QCOMPARE(opened->settings, job.settings);
        QCOMPARE(opened->columns, job.columns);
        QCOMPARE(opened->rows, job.rows);
        QCOMPARE(opened->roles, job.roles);
        QCOMPARE(opened->header, job.header);
        QCOMPARE(opened->footer, job.footer);

        const QByteArray text = readAll(path);
        // The order is part of the check. QJsonObject keeps its keys sorted, which would put
        // "card" and "columnRoles" before "format", so a file written as one plain QJsonObject
        // fails here.
        QVERIFY(text.startsWith("{\n    \"format\": \"quillmere-job\",\n    \"version\": \"1.0\",\n"));
        QVERIFY(text.contains(
            "[\"1\",\"照片/王小明.jpg\",\"一班\",\"王小明\"]")); // UTF-8, relative, a row a line
        // The format is kept by name and not by number: 5 is the last of bmp, jpg, gif, tiff and
        // png.
        QVERIFY(text.contains("\"imageFormat\": \"png\""));
        // -0.25 is exact in binary, so there is just one short way to write it.
        QVERIFY(text.contains("\"top\": -0.25"));
    }

    // Numbers the program may hold but a file may not are written at their bound: what was saved
    // can always be opened. Rows and columns of 0 or less make the same 5 × 5 grid.
    void writtenWithinBounds()
    {
        SavedJob job = everyField(dir.path());
        job.settings.rows = -3;
        job.settings.columns = std::numeric_limits<int>::min();
        // JSON has no way to write NaN or infinity, so the writer must turn them into numbers: NaN
        // becomes 0, infinity 12000 and -1e30 becomes -12000, while 0.5 lies within the range and
        // stays.
        job.settings.photoArea = {std::numeric_limits<float>::quiet_NaN(), -1e30f,
                                  std::numeric_limits<float>::infinity(), 0.5f};
        job.settings.headerFont.size = 600;
        job.settings.imageFormat = 0; // never confirmed: the window keeps "jpg格式"
        QString error;
        // toJson and fromJson get the same folder, so the relative paths lead back to where they
        // started.
        const std::optional<SavedJob> read = SavedJob::fromJson(job.toJson(dir.path()), dir.path(), &error);
        QVERIFY2(read, qPrintable(error));
        // Both -3 and the smallest int come back as 0, the lower bound. Written as they are they
        // would be refused on opening, as the row "negative rows" in badFiles_data shows for -1.
        QCOMPARE(read->settings.rows, 0);
        QCOMPARE(read->settings.columns, 0);
        QCOMPARE(read->settings.photoArea, (CardRect{0.0f, -12000.0f, 12000.0f, 0.5f}));
        QCOMPARE(read->settings.headerFont.size, 512);
        // The second name in the list of formats, jpg.
        QCOMPARE(read->settings.imageFormat, 2);
    }

    // Paths in the job's folder or below are kept relative to it, the others absolute; a cell
    // relative to the working folder names the file the runs would open. Only the location
    // column holds paths.
    void picturePaths_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("kept");
        // This folder is never made on disk, and neither are the pictures: whether a path is kept
        // relative must not depend on the files being there.
        const QString job = dir.filePath(QStringLiteral("班级"));
        QTest::newRow("below the folder") << job + "/照片/一班/a.jpg"
                                          << "照片/一班/a.jpg";
        QTest::newRow("in the folder") << job + "/a.jpg"
                                       << "a.jpg";
        // The path is cleaned before it is compared with the folder: "x/.." cancels out and the
        // double slash becomes one, which leaves "照片/b.jpg".
        QTest::newRow("not clean") << job + "/x/../照片//b.jpg"
                                   << "照片/b.jpg";
        QTest::newRow("elsewhere") << "/srv/照片/c.jpg"
                                   << "/srv/照片/c.jpg";
        // Guards against comparing paths as mere text: "班级二/d.jpg" begins with "班级" but does not
        // lie in that folder, so it must stay absolute.
        QTest::newRow("a folder named alike") << job + "二/d.jpg" << job + "二/d.jpg";
        // A picture above the folder is written as an absolute path, not as one that climbs out
        // with "..".
        QTest::newRow("above") << dir.filePath(QStringLiteral("e.jpg"))
                               << dir.filePath(QStringLiteral("e.jpg"));
        // With the working folder set to the shared one, the cell means "班级/照片/f.jpg" there, which
        // is below the job's folder, and so it loses its first part. "f.jpg" in the next row lands
        // beside the job's folder and becomes absolute.
        QTest::newRow("relative to the working folder") << "班级/照片/f.jpg"
                                                        << "照片/f.jpg";
        QTest::newRow("relative, outside") << "f.jpg" << dir.filePath(QStringLiteral("f.jpg"));
        QTest::newRow("empty") << ""
                               << "";
    }
    void picturePaths()
    {
        QFETCH(QString, cell);
        QFETCH(QString, kept);
        const QString folder = dir.filePath(QStringLiteral("班级"));
        SavedJob job;
        job.columns = {{QStringLiteral("路径")}, {QStringLiteral("说明")}};
        job.roles.locationColumn = QStringLiteral("1");
        // The same text stands in both columns. The first is the location column and may be
        // rewritten; the second must come out letter for letter, even though it looks like a path.
        job.rows = {{cell, cell}};
        const QString before = QDir::currentPath();
        // The working folder belongs to the whole process, so it is changed for the one call that
        // depends on it and set back before the next check, which would leave the function if it
        // failed.
        QVERIFY(QDir::setCurrent(dir.path()));
        const QByteArray text = job.toJson(folder);
        QDir::setCurrent(before);
        const QByteArray row = "[\"" + kept.toUtf8() + "\",\"" + cell.toUtf8() + "\"]";
        QVERIFY2(text.contains(row), text.constData());

        QString error;
        // Read with the old working folder back in place, so the result can come from the folder
        // handed over alone.
        const std::optional<SavedJob> read = SavedJob::fromJson(text, folder, &error);
        QVERIFY2(read, qPrintable(error));
        // An empty cell is kept apart because resolving it against the folder would give the
        // folder itself. absoluteFilePath leaves a path that is already absolute as it is.
        const QString expected = kept.isEmpty() ? kept : QDir::cleanPath(QDir(folder).absoluteFilePath(kept));
        QCOMPARE(read->rows.value(0).value(0), expected);
        QCOMPARE(read->rows.value(0).value(1), cell);
    }

    // A folder of photos with its job, copied to another place and the original gone: every
    // picture is found there, and the check before printing has nothing to say.
    void copiedWithItsPictures()
    {
        const QString original = dir.filePath(QStringLiteral("原来"));
        SavedJob job;
        job.columns = {{QStringLiteral("序号")},
                       {QStringLiteral("图片名全称")},
                       {QStringLiteral("图片类别")},
                       {QStringLiteral("图片说明")}};
        for (int i = 0; i < 5; ++i) {
            // The remainder spreads the pictures over two class folders: 0, 2 and 4 go to the
            // first, 1 and 3 to the second. The copy thus has to carry folders within folders.
            const QString picture = original + QStringLiteral("/照片/%1班/学生%2.png").arg(i % 2 + 1).arg(i);
            QVERIFY(TestFiles::writePicture(picture, {300, 400}, Qt::blue)); // enough pixels for its card
            job.rows.append(
                {QString::number(i + 1), picture, QStringLiteral("%1班").arg(i % 2 + 1), QString()});
        }
        job.settings = PrintSettings::windowDefaults();
        // With a photo area the pictures are drawn, so the check below has to read them.
        job.settings.photoArea = {0, 0, 1, 1};
        QCOMPARE(job.save(original + QStringLiteral("/名单.qmjob")), QString());

        const QString copy = dir.filePath(QStringLiteral("另一台电脑/文件夹"));
        QVERIFY(copyFolder(original, copy));
        // Had the original stayed, a path still leading to it would name a real file and the
        // picture check would not notice.
        QVERIFY(QDir(original).removeRecursively());
        QString error;
        const std::optional<SavedJob> opened = SavedJob::open(copy + QStringLiteral("/名单.qmjob"), &error);
        QVERIFY2(opened, qPrintable(error));
        QCOMPARE(opened->rows.size(), 5);
        for (const QStringList &row : opened->rows) {
            // The prefix shows that the path was resolved against the new folder, the next line
            // that the picture is really there.
            QVERIFY2(row.at(1).startsWith(copy + QStringLiteral("/照片/")), qPrintable(row.at(1)));
            QVERIFY2(QFileInfo(row.at(1)).isFile(), qPrintable(row.at(1)));
        }
        PictureTable table;
        table.setTable(opened->columns, opened->rows);
        // The list must be empty of warnings as well, so a picture with too few pixels for its
        // card would fail this check too.
        QVERIFY(checkPictures(table, opened->roles, opened->settings, OutputTarget::of(opened->settings))
                    .isEmpty());
    }

    // A job opens with every row as it was saved, also rows whose pictures will not print: a
    // folder, a file that is not there, the job's own folder. Telling those is the check before
    // printing's.
    void rowsThatWillNotPrintOpenAsSaved()
    {
        const QString folder = dir.filePath(QStringLiteral("坏行"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/照片/一班")));
        QVERIFY(TestFiles::writePicture(folder + QStringLiteral("/照片/好.png"), {30, 40}, Qt::blue));
        SavedJob job;
        job.columns = {{QStringLiteral("序号")},
                       {QStringLiteral("图片名全称")},
                       {QStringLiteral("图片类别")},
                       {QStringLiteral("图片说明")}};
        // The last row is the special one: relative to itself the job's folder has no name left,
        // yet it must come back as the folder and not as an empty cell.
        job.rows = {{"1", folder + QStringLiteral("/照片/好.png"), "一班", "好"},
                    {"2", folder + QStringLiteral("/照片/一班"), "一班", "文件夹"},
                    {"3", folder + QStringLiteral("/照片/不在.png"), "一班", "不在"},
                    {"4", folder, "一班", "作业的文件夹"}};
        job.settings = PrintSettings::windowDefaults();
        const QString path = folder + QStringLiteral("/名单.qmjob");
        QCOMPARE(job.save(path), QString());

        QString error;
        const std::optional<SavedJob> opened = SavedJob::open(path, &error);
        QVERIFY2(opened, qPrintable(error));
        QCOMPARE(opened->rows, job.rows);

        PictureTable table;
        table.setTable(opened->columns, opened->rows);
        QList<int> problemRows;
        for (const PictureProblem &problem :
             checkPictures(table, opened->roles, opened->settings, OutputTarget::imageFiles()))
            problemRows << problem.row;
        // Problems count rows from 1, so these are the folder, the file that is not there and the
        // job's own folder; the good picture in row 1 is not told.
        QCOMPARE(problemRows, (QList<int>{2, 3, 4}));
    }

    // Opened through a link to the file somewhere else, a job finds its pictures beside the file
    // itself, not beside the link.
    void openedThroughALink()
    {
        QTemporaryDir place;
        const QString real = place.filePath(QStringLiteral("毕业照"));
        const QString picture = real + QStringLiteral("/照片/王小明.png");
        QVERIFY(TestFiles::writePicture(picture, {30, 40}, Qt::blue));
        SavedJob job;
        job.columns = {{QStringLiteral("序号")}, {QStringLiteral("图片名全称")}};
        job.rows = {{QStringLiteral("1"), picture}};
        job.settings = PrintSettings::windowDefaults();
        QCOMPARE(job.save(real + QStringLiteral("/名单.qmjob")), QString());
        // Makes sure that the path is stored relative. An absolute one would be found through the
        // link as well, and the test would show nothing.
        QVERIFY(readAll(real + QStringLiteral("/名单.qmjob")).contains("\"照片/王小明.png\""));

        // The link stands in a folder without pictures. Resolved beside the link, the path would
        // become "桌面/照片/王小明.png" and the comparison at the end would fail.
        QVERIFY(QDir().mkpath(place.filePath(QStringLiteral("桌面"))));
        const QString link = place.filePath(QStringLiteral("桌面/名单的链接.qmjob"));
        QVERIFY(QFile::link(real + QStringLiteral("/名单.qmjob"), link));
        QString error;
        const std::optional<SavedJob> read = SavedJob::open(link, &error);
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(read->rows.value(0).value(1), picture);
    }

    // Every number and every role of a file with its sign turned, and with words and numbers
    // far too long in its place: refused with a message that names the field, or read within
    // the bounds a job may hold.
    void signsAndWords()
    {
        const QByteArray base = baseText();
        // Takes a key and its value where one space follows the colon, as in "rows": 5 or
        // "location": "2". The columns of the table are written without that space and are not
        // visited, and true and false do not match either.
        static const QRegularExpression field(QStringLiteral("\"(\\w+)\": (\"[^\"]*\"|-?[0-9.e]+)"));
        const QString text = QString::fromUtf8(base);
        int fields = 0;
        for (QRegularExpressionMatchIterator it = field.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString key = m.captured(1);
            const QString value = m.captured(2);
            const bool quoted = value.startsWith(QLatin1Char('"'));
            const QString bare = quoted ? value.mid(1, value.size() - 2) : value;
            // The version's "1.0" would pass for a number and be turned like one. These two fields
            // have messages of their own, which badFiles_data covers.
            if (key == QLatin1String("format") || key == QLatin1String("version"))
                continue;
            bool isNumber = false;
            bare.toDouble(&isNumber);
            if (!isNumber)
                continue; // texts and names: not numbers, nothing to turn
            ++fields;
            const QString turned = bare.startsWith(QLatin1Char('-')) ? bare.mid(1) : QLatin1Char('-') + bare;
            // Besides the turned sign, the list holds a word, a number below any 32-bit int, one
            // beyond 64 bits, one beyond a double, and nothing at all. Without quotes, the word
            // and the empty text make the whole file invalid JSON.
            QStringList replacements{turned,
                                     QStringLiteral("abc"),
                                     QStringLiteral("-99999999999"),
                                     QStringLiteral("99999999999999999999"),
                                     QStringLiteral("0"),
                                     QStringLiteral("-1"),
                                     QStringLiteral("1e400"),
                                     QString()};
            for (const QString &replacement : replacements) {
                // Each replacement is written in the field's own kind first and then in the other,
                // so a number also arrives as text and a role as a bare number.
                for (const bool asText : {quoted, !quoted}) {
                    const QString written = asText ? QLatin1Char('"') + replacement + QLatin1Char('"')
                                                   : replacement;
                    QString mutated = text;
                    // The positions come from the unchanged text, so every replacement has to
                    // start from a fresh copy of it.
                    mutated.replace(m.capturedStart(2), m.capturedLength(2), written);
                    QString error;
                    const std::optional<SavedJob> job = SavedJob::fromJson(mutated.toUtf8(), dir.path(),
                                                                           &error);
                    const QString what = QStringLiteral("%1 = %2").arg(key, written);
                    if (job)
                        QVERIFY2(withinBounds(*job), qPrintable(what));
                    else
                        QVERIFY2(error.contains(QLatin1String("JSON"))
                                     || error.contains(QStringLiteral(".%1”").arg(key)),
                                 qPrintable(what + QStringLiteral(": ") + error));
                }
            }
        }
        // Keeps the test from passing without testing: should the layout of the file change so
        // that the pattern finds little, the count falls short.
        QVERIFY(fields >= 30); // every number of the settings and the card, and the three roles
    }

    // A job saved before photo sizes, cut marks and copies per row existed opens as it printed
    // then: rows and columns, no marks, one card of each row. A job that has them keeps them.
    void olderJobsOpenAsTheyPrinted()
    {
        QByteArray text = baseText();
        // Values that differ from the defaults, so that those read after the fields are removed
        // cannot be left over from here. If a piece of text is not found, the comparison below
        // fails, as 0 is not 250.
        text.replace("\"photoWidth\": 0", "\"photoWidth\": 250")
            .replace("\"photoHeight\": 0", "\"photoHeight\": 350");
        text.replace("\"cutMarks\": false", "\"cutMarks\": true")
            .replace("\"copiesEach\": 1", "\"copiesEach\": 8");
        QString error;
        const std::optional<SavedJob> sized = SavedJob::fromJson(text, dir.path(), &error);
        QVERIFY2(sized, qPrintable(error));
        QCOMPARE((QList<int>{sized->settings.photoWidth, sized->settings.photoHeight,
                             sized->settings.cutMarks, sized->settings.copiesEach}),
                 (QList<int>{250, 350, 1, 8}));
        // Takes each field out together with the comma before it, up to but not including the
        // comma or line end after it, so that the remaining fields are still properly separated,
        // also when the last one goes.
        static const QRegularExpression added(
            QStringLiteral(",?\\s*\"(photoWidth|photoHeight|cutMarks|copiesEach)\": [^,\\n]*"));
        const QByteArray older = QString::fromUtf8(text).remove(added).toUtf8();
        QVERIFY(!older.contains("copiesEach") && !older.contains("photoWidth"));
        const std::optional<SavedJob> opened = SavedJob::fromJson(older, dir.path(), &error);
        QVERIFY2(opened, qPrintable(error));
        // The missing copies of each row become 1 and not 0, because a row of 0 cards would print
        // nothing.
        QCOMPARE((QList<int>{opened->settings.photoWidth, opened->settings.photoHeight,
                             opened->settings.cutMarks, opened->settings.copiesEach}),
                 (QList<int>{0, 0, 0, 1}));
        QVERIFY(!opened->settings.exactPhotoSize());
    }

    // Hand-made bad files, each refused with what is wrong; and what a later minor version may
    // add is passed over.
    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("wrong"); // part of the message; empty when the file is fine
        const QByteArray base = baseText();
        const auto with = [&base](const char *from, const QByteArray &to) {
            QByteArray text = base;
            // A piece that is not found would leave the text as it was and the row would test the
            // good job. Stopping the program shows at once that the base and the row no longer fit
            // together.
            if (!text.contains(from))
                qFatal("the base job holds no %s", from);
            // Replaces the piece wherever it stands, so it should be long enough to fit one place.
            return text.replace(from, to);
        };
        QTest::newRow("empty") << QByteArray() << "文件是空的";
        QTest::newRow("a list, not JSON") << QByteArray("序号\t图片名全称\n1\ta.jpg\n") << "不是完整的 JSON";
        QTest::newRow("cut off") << base.left(base.size() / 2) << "不是完整的 JSON";
        QTest::newRow("an array") << QByteArray("[1, 2]") << "最外层应是对象";
        QTest::newRow("another format")
            << with("quillmere-job", "quillmere-list") << "不是 Quillmere 作业文件";
        QTest::newRow("no format") << with("\"format\": \"quillmere-job\",", "") << "不是 Quillmere 作业文件";
        QTest::newRow("newer version") << with("\"1.0\"", "\"2.0\"") << "更新的 2.0 版";
        QTest::newRow("version as a number") << with("\"1.0\"", "1.0") << "“version”应是文字";
        QTest::newRow("version of no form") << with("\"1.0\"", "\"1\"") << "“version”应是“1.0”这样的版本号";
        QTest::newRow("negative rows") << with("\"rows\": 5", "\"rows\": -1")
                                       << "“settings.rows”（每页行数）应是 0 到 1000 之间的整数，这里是 -1";
        QTest::newRow("fit mode 99") << with("\"fitMode\": 0", "\"fitMode\": 99")
                                     << "“settings.fitMode”（照片打印方式）应是 0 到 6 之间的整数";
        QTest::newRow("half a column")
            << with("\"columns\": 5", "\"columns\": 2.5") << "“settings.columns”（每页列数）应是 0 到 1000";
        // A valid JSON number that no int can hold. Converting it is undefined in C++, so the
        // range has to be judged while the value is still a double.
        QTest::newRow("copies beyond an int")
            << with("\"copies\": 1", "\"copies\": 1e300") << "“settings.copies”（打印份数）应是 0 到 999";
        QTest::newRow("paper too wide")
            << with("\"paperWidth\": 2100", "\"paperWidth\": 12001")
            << "“settings.paperWidth”（纸张宽度）应是 0 到 12000 之间的整数（0.1毫米），这里是 12001";
        QTest::newRow("spacing as text") << with("\"rowSpacing\": 10", "\"rowSpacing\": \"10\"")
                                         << "“settings.rowSpacing”（图片行间距）应是 -100000 到 100000";
        QTest::newRow("orientation 2")
            << with("\"orientation\": 0", "\"orientation\": 2") << "“settings.orientation”";
        QTest::newRow("a flag as a number") << with("\"toImageFiles\": false", "\"toImageFiles\": 0")
                                            << "“settings.toImageFiles”（打印成图片）应是true 或 false";
        QTest::newRow("unknown picture format")
            << with("\"imageFormat\": \"jpg\"", "\"imageFormat\": \"webp\"")
            << "“settings.imageFormat”（图片格式）应是 bmp、jpg、gif、tiff、png 之一";
        QTest::newRow("font of no size") << with("\"size\": 9", "\"size\": 0")
                                         << "“settings.bodyFont.size”（正文字体的字号）应是 1 到 512";
        QTest::newRow("card far off") << with("\"height\": 0.9", "\"height\": 1e30")
                                      << "“card.photoArea.height”（照片区）应是 -12000 到 12000 之间的数";
        QTest::newRow("99 copies of each and more")
            << with("\"copiesEach\": 1", "\"copiesEach\": 100")
            << "“settings.copiesEach”（每张打印份数）应是 0 到 99 之间的整数，这里是 100";
        QTest::newRow("a photo wider than paper")
            << with("\"photoWidth\": 0", "\"photoWidth\": 12001")
            << "“settings.photoWidth”（照片宽度）应是 0 到 12000 之间的整数（0.1毫米）";
        QTest::newRow("cut marks as a number") << with("\"cutMarks\": false", "\"cutMarks\": 1")
                                               << "“settings.cutMarks”（裁切线）应是true 或 false";
        // A key the reader does not know is passed over, so what it tells is the “settings” it
        // misses and not the misspelt name.
        QTest::newRow("no settings") << with("\"settings\":", "\"settingz\":") << "缺少“settings”";
        QTest::newRow("no roles") << with("\"category\": \"3\",", "") << "缺少“columnRoles.category”";
        // Messages count columns, rows and cells from 1: the width 60 belongs to the first column
        // and is told as columns[1].
        QTest::newRow("a column of no width")
            << with("\"width\":60", "\"width\":-1") << "“table.columns[1].width”";
        QTest::newRow("unknown alignment") << with("\"align\":\"right\"", "\"align\":\"middle\"")
                                           << "“table.columns[1].align”应是 left、center、right 之一";
        // Takes the third cell out with one of its commas, which leaves valid JSON with three
        // cells under four columns.
        QTest::newRow("a row short of a cell")
            << with(",\"一班\",", ",") << "“table.rows[1]”应是 4 个格子的数组";
        QTest::newRow("a cell not text") << with("\"一班\"", "1") << "“table.rows[1]”的第 3 格应是文字";
        for (const char *typed : {"abc", "0", "-1", "-99999999999", "10001", ""})
            QTest::addRow("location role %s", typed)
                << with("\"location\": \"2\"", QByteArray("\"location\": \"") + typed + "\"")
                << QStringLiteral(
                       "“columnRoles.location”（图片位置列）应是 1 到 10000 之间的列号，这里是 \"%1\"")
                       .arg(QString::fromUtf8(typed));
        QTest::newRow("category role a word")
            << with("\"category\": \"3\"", "\"category\": \"三\"")
            << "“columnRoles.category”（图片分类列）应是 1 到 10000 之间的列号";
        QTest::newRow("a role as a number") << with("\"location\": \"2\"", "\"location\": 2")
                                            << "“columnRoles.location”（图片位置列）应是文字";
        QTest::newRow("a caption column below 0")
            << with("\"caption\": \"4\"", "\"caption\": \"4,-1\"")
            << "“columnRoles.caption”（图片说明列）应是 0 到 10000 之间的列号，用逗号分隔，最多 100 个";
        // The text splits into 50001 entries, each a good column number by itself, so the refusal
        // comes from their count.
        QTest::newRow("50000 caption columns")
            << with("\"caption\": \"4\"", "\"caption\": \"" + QByteArray("4,").repeated(50000) + "4\"")
            << "“columnRoles.caption”（图片说明列）";

        // The added keys stand inside the settings and before "format", so this also shows that
        // the order of the keys does not matter when reading.
        QTest::newRow("a later minor version with more")
            << with("\"1.0\"", "\"1.7\"")
                   .replace("\"settings\": {", "\"settings\": {\"watermark\": {\"text\": 1}, ")
                   .replace("\"format\"", "\"comment\": [1, 2], \"format\"")
            << Accepted;
        QTest::newRow("a byte order mark") << "\xEF\xBB\xBF" + base << Accepted;
        // Writing it again through QJsonDocument sorts the keys and drops the line breaks; the
        // reader may not rely on the layout toJson gives.
        QTest::newRow("pretty or not")
            << QJsonDocument::fromJson(base).toJson(QJsonDocument::Compact) << Accepted;
        QTest::newRow("rows of 0") << with("\"rows\": 5", "\"rows\": 0") << Accepted;
        QTest::newRow("a missing picture") << with("\"照片/a.png\"", "\"照片/不在.png\"") << Accepted;
        QTest::newRow("a role as typed")
            << with("\"location\": \"2\"", "\"location\": \" ２列\"") << Accepted;
        // 49 times "4,," gives 98 entries, half of them empty, and "0,3," adds two more. The
        // trailing comma makes a 101st, which does not count, so this is exactly the limit of 100.
        QTest::newRow("100 caption columns, empty ones too")
            << with("\"caption\": \"4\"", "\"caption\": \"" + QByteArray("4,,").repeated(49) + "0,3,\"")
            << Accepted;
    }
    void badFiles()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, wrong);
        QString error;
        const std::optional<SavedJob> read = SavedJob::fromJson(text, dir.path(), &error);
        if (wrong.isEmpty()) {
            QVERIFY2(read, qPrintable(error));
            // The base job has one row, and none of the accepted changes touches their number.
            QCOMPARE(read->rows.size(), 1);
            return;
        }
        QVERIFY(!read);
        QVERIFY2(error.contains(wrong), qPrintable(error));

        // Opened from a file, the message names the file.
        const QString path = dir.filePath(QStringLiteral("坏的.qmjob"));
        QVERIFY(writeAll(path, text));
        // The same text must fail for the same reason when it comes from disk; open replaces the
        // message fromJson left in error.
        QVERIFY(!SavedJob::open(path, &error));
        QVERIFY2(error.startsWith(QStringLiteral("无法打开作业文件“%1”：").arg(path)), qPrintable(error));
        QVERIFY2(error.contains(wrong), qPrintable(error));
    }

    // What is not a readable file is refused before a byte is read: nothing there, a folder, a
    // pipe (reading it would wait for ever), a file far larger than any job (read whole, it
    // would fill the memory).
    void notAJobFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("wrong");
        QTest::newRow("nothing there") << "missing"
                                       << "找不到这个文件";
        QTest::newRow("a folder") << "folder"
                                  << "这是一个文件夹，不是作业文件";
        QTest::newRow("a pipe") << "pipe"
                                << "不是普通文件";
        QTest::newRow("4 GB") << "huge"
                              << "文件太大（超过 256 MB），不是 Quillmere 作业文件";
    }
    void notAJobFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, wrong);
        // Each kind gets a name of its own, so a pipe or folder made for one row does not stand in
        // the way of the next. For "missing" nothing is made.
        const QString path = dir.filePath(kind + QStringLiteral(".qmjob"));
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        if (kind == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (kind == QLatin1String("huge")) { // sparse: no disk space is taken
            QFile huge(path);
            // The number is widened before the shift, because 4 << 30 does not fit a 32-bit int.
            QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(4) << 30));
        }
        QString error;
        QVERIFY(!SavedJob::open(path, &error));
        // The whole message is compared, so a refusal for some other reason, such as text that is
        // not JSON, does not pass.
        QCOMPARE(error, QStringLiteral("无法打开作业文件“%1”：%2。").arg(path, wrong));
    }

    // Truncated at every length and with bytes changed all through: the reader refuses with a
    // message or reads a job whose every number is within bounds; it never crashes, hangs or
    // reads out of bounds (the sanitizer build runs this too).
    void truncatedAndMutated()
    {
        const QByteArray base = baseText();
        QString error;
        // Stops before the last closing brace, so each piece lacks at least that one and cannot be
        // a complete object. Cutting just the line end after it would leave a valid job.
        for (qsizetype length = 0; length < base.lastIndexOf('}'); ++length) {
            QVERIFY2(!SavedJob::fromJson(base.left(length), dir.path(), &error),
                     qPrintable(QString::number(length)));
            QVERIFY(!error.isEmpty());
        }
        int read = 0, refused = 0;
        for (qsizetype at = 0; at < base.size(); ++at) {
            // Digits and signs change values, quotes, brackets and commas change the structure,
            // and the last three are a zero byte, a byte that UTF-8 never uses and a continuation
            // byte without its start.
            for (const char byte : {'0', '9', '-', '"', '}', ']', ',', 'e', '\0', '\xff', '\x80'}) {
                QByteArray mutated = base;
                mutated[at] = byte;
                // Cleared so that the message of an earlier round cannot pass for one given in
                // this round.
                error.clear();
                const std::optional<SavedJob> job = SavedJob::fromJson(mutated, dir.path(), &error);
                if (job) {
                    ++read;
                    QVERIFY2(withinBounds(*job),
                             qPrintable(QStringLiteral("%1 at %2").arg(int(byte)).arg(at)));
                } else {
                    ++refused;
                    QVERIFY(!error.isEmpty());
                }
            }
            // Digits stretched beyond any int, and a number's sign turned.
            QByteArray longer = base;
            // The cast is needed because char may be signed and isdigit is undefined for negative
            // values other than EOF, which the bytes of the Chinese texts can be.
            if (std::isdigit(static_cast<unsigned char>(base.at(at)))) {
                // Put before the digit, the nines turn "rows": 5 into a long number ending in 5.
                // Digits inside a text just make it longer, so such a job may still be read, and
                // then it has to be within the bounds.
                longer.insert(at, "99999999999999999999");
                if (const std::optional<SavedJob> job = SavedJob::fromJson(longer, dir.path(), &error))
                    QVERIFY(withinBounds(*job));
            }
        }
        // Had all the changed texts ended the same way, one of the two branches above would never
        // have been tested.
        QVERIFY(read > 0 && refused > 0);
    }

    // A file is replaced whole; a link is not written through; a folder that is not there is
    // named.
    void saving()
    {
        const SavedJob job = everyField(dir.path());
        const QString path = dir.filePath(QStringLiteral("替换.qmjob"));
        // The old content is far longer than the new: written over in place, its tail would stay
        // behind the closing brace and the job would not open.
        QVERIFY(writeAll(path, "旧的内容，比新的作业文件长得多。" + QByteArray(20000, 'x')));
        QCOMPARE(job.save(path), QString());
        QVERIFY(SavedJob::open(path, nullptr));

        const QString target = dir.filePath(QStringLiteral("别的文件"));
        QVERIFY(writeAll(target, "不要动"));
        const QString link = dir.filePath(QStringLiteral("链接.qmjob"));
        QVERIFY(QFile::link(target, link));
        // The link leads to a file that is no job. save must refuse and leave that file's content
        // alone, which the next line checks.
        QVERIFY(job.save(link).contains(QStringLiteral("这是一个链接")));
        QCOMPARE(readAll(target), QByteArray("不要动"));

        const QString nowhere = dir.filePath(QStringLiteral("没有这个文件夹/作业.qmjob"));
        QVERIFY(job.save(nowhere).startsWith(QStringLiteral("作业没有保存到“%1”：").arg(nowhere)));
        // save does not make the missing folder, so a mistyped path leaves nothing behind.
        QVERIFY(!QFileInfo::exists(nowhere));
    }

    // A job kept from change by its attributes (chattr +i, +a) is said to be protected, not its
    // folder to be closed; it stays as it was. Needs root and a file system with such attributes.
    void protectedJobFile_data()
    {
        QTest::addColumn<QString>("attribute");
        QTest::newRow("immutable") << "+i";
        QTest::newRow("append only") << "+a";
    }
    void protectedJobFile()
    {
        QFETCH(QString, attribute);
        const SavedJob job = everyField(dir.path());
        const QString path = dir.filePath(QStringLiteral("受保护.qmjob"));
        QVERIFY(writeAll(path, "旧的作业"));
        const auto chattr = [&](const QString &change) {
            // execute gives a negative number when the program cannot be started, so a system
            // without chattr leads to the skip as well.
            return QProcess::execute(QStringLiteral("chattr"), {change, path}) == 0;
        };
        if (!chattr(attribute))
            QSKIP("no chattr here (needs root and a file system that keeps the attribute)");
        const QString said = job.save(path);
        // Taken off before the first comparison, because a failing one leaves the function at
        // once. The file would then stay protected, and neither the next row could write it nor
        // the temporary folder be removed. "+i" becomes "-i".
        QVERIFY(chattr(QStringLiteral("-") + attribute.mid(1)));
        QCOMPARE(said,
                 QStringLiteral(
                     "作业没有保存到“%1”：这个文件受到保护（设有不可更改的属性），不能修改或替换。")
                     .arg(path));
        QCOMPARE(readAll(path), QByteArray("旧的作业"));
        // After the refusal no file with ".quillmere" in its name may be left in the folder.
        // QDir::Hidden is needed because names that begin with a dot are not listed otherwise.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".quillmere")),
                 QStringList());
    }

    // The suffix is recognised in capitals and then left as it was typed. Any other suffix counts
    // as part of the name, so "名单.txt" gets the job's suffix after its own.
    void suffix_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("named");
        QTest::newRow("without") << "/a/名单"
                                 << "/a/名单.qmjob";
        QTest::newRow("with") << "/a/名单.qmjob"
                              << "/a/名单.qmjob";
        QTest::newRow("in capitals") << "/a/名单.QMJOB"
                                     << "/a/名单.QMJOB";
        QTest::newRow("another suffix") << "/a/名单.txt"
                                        << "/a/名单.txt.qmjob";
    }
    void suffix()
    {
        QFETCH(QString, given);
        QFETCH(QString, named);
        QCOMPARE(SavedJob::withSuffix(given), named);
    }
};

// The .moc file has to be included after the class: Q_OBJECT stands in a source file here, so the
// code Qt generates for its slots needs the class definition above it.
QUILLMERE_TEST(SavedJobTest)
#include "SavedJobTest.moc"
