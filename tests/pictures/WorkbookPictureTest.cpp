/*
 * Writes a small workbook holding a whole, a cut and a false picture, then checks what
 * PictureInspector and ImageCodec make of paths leading inside it. WorkbookPicture::path joins the
 * workbook's path and a member's name into one path. That path is all the readers are given.
 */
#include "readers/workbook/WorkbookPicture.h"

#include "common/TestRegistry.h"
#include "common/WorkbookFiles.h"
#include "pictures/ImageCodec.h"
#include "pictures/PictureInspector.h"
#include "readers/workbook/ZipArchive.h"

#include <QTemporaryDir>
#include <QTest>

using namespace WorkbookFiles;

// Pictures inside workbooks, read by the codec as any picture file is: the paths of
// readers/workbook/WorkbookPicture.h opened through PictureFile.
class WorkbookPictureTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;
    QString at(const QString &name) const { return dir.filePath(name); }

private slots:
    // QTest runs this after each test function, so nothing ZipArchive has kept reaches the next
    // one.
    void cleanup() { ZipArchive::forgetKept(); }

    // A picture path into a workbook gets the check's verdicts as any file does.
    void pictureVerdicts()
    {
        QByteArray cut = png(Qt::red);
        // Only the last 40 bytes go, so the PNG signature and header at the front remain: the data
        // is still known as a picture but cannot be read to its end, which gives Damaged and not
        // NotAPicture.
        cut.chop(40);
        QVERIFY(writeZip(at("parts.xlsx"),
                         {{QStringLiteral("xl/media/whole.png"), png(Qt::red)},
                          {QStringLiteral("xl/media/cut.png"), cut},
                          {QStringLiteral("xl/media/text.png"), "not a picture"}}));
        const auto verdict = [&](const char *member) {
            return PictureInspector::inspect(WorkbookPicture::path(at("parts.xlsx"), QLatin1String(member)),
                                             QSize(10, 10));
        };
        using V = PictureInspector::Verdict;
        QCOMPARE(verdict("xl/media/whole.png"), V::Decodes);
        QCOMPARE(verdict("xl/media/cut.png"), V::Damaged);
        QCOMPARE(verdict("xl/media/text.png"), V::NotAPicture);
        QCOMPARE(verdict("xl/media/gone.png"), V::Missing);
        // Here the workbook itself is absent, which gives the same verdict as an absent member.
        QCOMPARE(PictureInspector::inspect(at("nothing.xlsx/xl/media/whole.png"), QSize(10, 10)), V::Missing);
        ImageCodec codec;
        QVERIFY(codec.decodeFileScaled(WorkbookPicture::path(at("parts.xlsx"),
                                                             QStringLiteral("xl/media/whole.png")),
                                       QSize()));
        QCOMPARE(codec.image().pixelColor(0, 0), QColor(Qt::red));
    }
};

QUILLMERE_TEST(WorkbookPictureTest)
#include "WorkbookPictureTest.moc"
