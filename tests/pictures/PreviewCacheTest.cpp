#include "common/TestFiles.h"
#include "common/TestRegistry.h"

#include "pictures/PreviewCache.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class PreviewCacheTest : public QObject {
    Q_OBJECT
private slots:
    // A picture read once serves smaller sizes and other proportions while its file is
    // unchanged; a file rewritten (another time stamp) is read afresh.
    void servesWhileTheFileIsUnchanged()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("照片.bmp")); // the same length whatever its colour
        QVERIFY(TestFiles::writePicture(path, {400, 300}, Qt::red));
        const QDateTime written = QFileInfo(path).lastModified();
        PreviewCache cache;
        QVERIFY(TestFiles::near(previewPicture(path, {40, 30}, &cache).pixelColor(20, 15), Qt::red));
        QCOMPARE(cache.count(), 1);

        // Other pixels under the same length and time: what was kept is what is shown, also at
        // another size and shape.
        QVERIFY(TestFiles::writePicture(path, {400, 300}, Qt::blue));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
        file.close();
        const QImage kept = previewPicture(path, {30, 40}, &cache);
        QCOMPARE(kept.size(), QSize(30, 40));
        QVERIFY(TestFiles::near(kept.pixelColor(15, 20), Qt::red));

        // Rewritten a moment later: read again.
        QVERIFY(TestFiles::writePicture(path, {400, 300}, Qt::green));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(written.addSecs(5), QFileDevice::FileModificationTime));
        file.close();
        QVERIFY(TestFiles::near(previewPicture(path, {40, 30}, &cache).pixelColor(20, 15), Qt::green));
        // A larger size than kept: read again, and kept at the larger size.
        QCOMPARE(previewPicture(path, {300, 200}, &cache).size(), QSize(300, 200));
        QCOMPARE(cache.find(path, {300, 200}).size(), QSize(300, 200));
    }

    // However many large pictures pass through, the cache holds no more bytes than its bound,
    // dropping the least recently used.
    void staysWithinItsBound()
    {
        QTemporaryDir dir;
        PreviewCache cache(4 * 1024 * 1024);
        QStringList paths;
        for (int i = 0; i < 12; ++i) {
            paths << dir.filePath(QStringLiteral("大%1.png").arg(i));
            QVERIFY(TestFiles::writePicture(paths.last(), {1200, 900}, QColor::fromHsv(i * 30, 200, 200)));
            QVERIFY(!previewPicture(paths.last(), {500, 400}, &cache).isNull());
            QVERIFY2(cache.bytes() <= cache.maxBytes(), qPrintable(QString::number(cache.bytes())));
        }
        QVERIFY(cache.count() >= 1 && cache.count() < 12);
        QVERIFY(!cache.find(paths.last(), {500, 400}).isNull());  // the latest is kept
        QVERIFY(cache.find(paths.first(), {500, 400}).isNull());  // the first has gone
        // A picture larger than the whole cache is not kept at all.
        PreviewCache small(1000);
        QVERIFY(!previewPicture(paths.first(), {500, 400}, &small).isNull());
        QCOMPARE(small.count(), 0);
        QCOMPARE(small.bytes(), 0);
    }
};

QUILLMERE_TEST(PreviewCacheTest)
#include "PreviewCacheTest.moc"
