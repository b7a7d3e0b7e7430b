#include "pictures/PictureInspector.h"

#include "common/ProblemPictures.h"
#include "common/TestRegistry.h"
#include "core/PrintSettings.h"
#include "pictures/ImageCodec.h"
#include "render/CardPictureLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

// What the process writes to its standard error meanwhile, at the level of the file descriptor:
// libraries that print for themselves go around Qt's message handler.
class StandardErrorCapture {
public:
    StandardErrorCapture()
    {
        if (m_file.open()) {
            std::fflush(stderr);
            m_saved = ::dup(STDERR_FILENO);
            ::dup2(m_file.handle(), STDERR_FILENO);
        }
    }
    ~StandardErrorCapture() { release(); }
    QByteArray release()
    {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
        QFile written(m_file.fileName());
        return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace

class PictureInspectorTest : public QObject {
    Q_OBJECT
private slots:
    // Every trap picture gets the same answer from the check, from the decoder at the size a run
    // decodes it and from a run's own source: a picture exactly when the check finds nothing. Data after a picture's end is no damage; a picture cut short in its data,
    // or one that only decoding shows broken or beyond the limits, is refused by all three. None
    // of the decoders' libraries writes to standard error meanwhile.
    void oneVerdictPerFile()
    {
        QTemporaryDir dir;
        const QList<ProblemPictures::Row> rows = ProblemPictures::make(dir.path());
        CardPictureSource::Context context; // a card of a 5 × 5 page of A4, as image files draw it
        context.geometry.level = 3;
        context.geometry.cellWidth = 372;
        context.geometry.cellHeight = 510;
        context.photoArea = {0, 0, 1, 0.8f};

        StandardErrorCapture standardError;
        QStringList verdicts, expected;
        for (const ProblemPictures::Row &row : rows) {
            if (row.path.isEmpty())
                continue;
            const QSize size = CardPictureSource::plan(row.path, context).pixels;
            const bool checked = PictureInspector::inspect(row.path, size)
                == PictureInspector::Verdict::Decodes;
            ImageCodec codec;
            const bool decoded = codec.decodeFileScaled(row.path, size);
            const bool drawn = !CardPictureSource::load(row.path, context).picture.image.isNull();
            const auto word = [](bool prints) { return prints ? "prints" : "refused"; };
            const QString name = QFileInfo(row.path).fileName();
            verdicts << QStringLiteral("%1: check %2, decoder %3, run %4")
                            .arg(name, word(checked), word(decoded), word(drawn));
            const char *verdict = word(row.reason.isEmpty());
            expected << QStringLiteral("%1: check %2, decoder %2, run %2").arg(name, verdict);
        }
        const QByteArray remarks = standardError.release();
        QCOMPARE(verdicts, expected);
        QVERIFY2(remarks.isEmpty(), remarks.constData());
    }

    // The file system's answers: nothing there, a folder, a file in a folder that may not be
    // entered (which is no missing file: something may well be there).
    void places()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("照片.jpg"));
        QVERIFY(ProblemPictures::write(file, ProblemPictures::jpegBytes({40, 30})));
        QCOMPARE(PictureInspector::locate(file), PictureInspector::Place::File);
        QCOMPARE(PictureInspector::locate(dir.filePath(QStringLiteral("没有.jpg"))),
                 PictureInspector::Place::Missing);
        QCOMPARE(PictureInspector::locate(dir.path()), PictureInspector::Place::NotAFile);
        QCOMPARE(PictureInspector::locate(file + QStringLiteral("/下面")), PictureInspector::Place::Missing);

        if (::geteuid() == 0)
            QSKIP("root enters every folder: no folder can be closed to it");
        const QString closed = dir.filePath(QStringLiteral("关着的"));
        QVERIFY(QDir().mkpath(closed));
        const QString inside = closed + QStringLiteral("/照片.jpg");
        QVERIFY(ProblemPictures::write(inside, ProblemPictures::jpegBytes({40, 30})));
        QCOMPARE(::chmod(QFile::encodeName(closed).constData(), 0), 0);
        const auto reopen = qScopeGuard([&] { ::chmod(QFile::encodeName(closed).constData(), 0700); });
        QCOMPARE(PictureInspector::locate(inside), PictureInspector::Place::NoAccess);
        QCOMPARE(PictureInspector::inspect(inside, QSize(40, 30)), PictureInspector::Verdict::NoAccess);
        CardPictureSource::Context context;
        context.geometry.cellWidth = context.geometry.cellHeight = 100;
        context.photoArea = {0, 0, 1, 1};
        const CardPictureSource::Plan plan = CardPictureSource::plan(inside, context);
        QVERIFY(!plan.missing);
        QVERIFY(plan.unreadable);
    }

    // An empty cell asks for no picture: the run's card has its caption alone, and it is counted
    // neither missing nor unreadable.
    void emptyCellIsNoPicture_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces") << QStringLiteral("  ");
    }
    void emptyCellIsNoPicture()
    {
        QFETCH(QString, path);
        PrintSettings settings;
        settings.photoArea = {0, 0, 1, 1};
        CardPictureSource::Geometry geometry;
        geometry.cellWidth = geometry.cellHeight = 100;
        CardPictureSource source({path}, settings, geometry);
        QVERIFY(source.picture(0).isNull());
        QCOMPARE(source.missingCount(), 0);
        QCOMPARE(source.unreadableCount(), 0);
    }
};

QUILLMERE_TEST(PictureInspectorTest)
#include "PictureInspectorTest.moc"
