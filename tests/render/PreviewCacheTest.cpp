#include "render/PreviewCache.h"

#include "common/TestFiles.h"
#include "common/TestRegistry.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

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
        QVERIFY(!cache.find(paths.last(), {500, 400}).isNull()); // the latest is kept
        QVERIFY(cache.find(paths.first(), {500, 400}).isNull()); // the first has gone
        // A picture larger than the whole cache is not kept at all.
        PreviewCache small(1000);
        QVERIFY(!previewPicture(paths.first(), {500, 400}, &small).isNull());
        QCOMPARE(small.count(), 0);
        QCOMPARE(small.bytes(), 0);
    }

    // The cache forgets the picture used least recently, not the one kept first: a picture kept
    // first and used again since stays when a new one needs room.
    void forgetsTheLeastRecentlyUsed()
    {
        QTemporaryDir dir;
        QStringList paths;
        for (int i = 0; i < 4; ++i) {
            paths << dir.filePath(QStringLiteral("%1.png").arg(i));
            QVERIFY(TestFiles::writePicture(paths.last(), {100, 100}, QColor::fromHsv(i * 60, 200, 200)));
        }
        const QImage picture(100, 100, QImage::Format_RGB32);
        PreviewCache cache(3 * picture.sizeInBytes()); // room for three
        for (int i = 0; i < 3; ++i)
            cache.keep(paths.at(i), picture, PreviewCache::stampOf(paths.at(i)));
        QVERIFY(!cache.find(paths.at(0), {50, 50}).isNull()); // the first, used again
        cache.keep(paths.at(3), picture, PreviewCache::stampOf(paths.at(3)));
        QCOMPARE(cache.count(), 3);
        QVERIFY(!cache.find(paths.at(0), {50, 50}).isNull());
        QVERIFY(cache.find(paths.at(1), {50, 50}).isNull());
        QVERIFY(!cache.find(paths.at(2), {50, 50}).isNull());
        QVERIFY(!cache.find(paths.at(3), {50, 50}).isNull());
    }

    // Previews read on several threads at once share one cache: it stays within its bound, and
    // every picture comes back right, whoever read it first.
    void sharedBetweenThreads()
    {
        QTemporaryDir dir;
        QStringList paths;
        for (int i = 0; i < 16; ++i) {
            paths << dir.filePath(QStringLiteral("%1.png").arg(i));
            QVERIFY(TestFiles::writePicture(paths.last(), {300, 200}, QColor::fromHsv(i * 20, 255, 255)));
        }
        PreviewCache cache(1024 * 1024);
        QThreadPool pool;
        pool.setMaxThreadCount(8);
        QAtomicInt wrong = 0;
        QList<QFuture<void>> readers;
        for (int reader = 0; reader < 8; ++reader) {
            readers << QtConcurrent::run(&pool, [&, reader] {
                for (int round = 0; round < 40; ++round) {
                    const int i = (reader * 7 + round * 3) % int(paths.size());
                    const QImage read = previewPicture(paths.at(i), {60 + round % 3 * 20, 40}, &cache);
                    if (!TestFiles::near(read.pixelColor(10, 10), QColor::fromHsv(i * 20, 255, 255)))
                        wrong.ref();
                }
            });
        }
        for (QFuture<void> &reader : readers)
            reader.waitForFinished();
        QCOMPARE(wrong.loadRelaxed(), 0);
        QVERIFY(cache.bytes() <= cache.maxBytes());
    }
};

QUILLMERE_TEST(PreviewCacheTest)
#include "PreviewCacheTest.moc"
