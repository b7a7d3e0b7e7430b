/*
 * Checks the whole-page preview dialog in two parts: the static scale calculation, run from a
 * table of page sizes in millimetres, and a constructed dialog whose names, close behaviour and
 * pixmap are read back without showing it.
 */
#include "desktop/settings/LargePreviewDialog.h"

#include "common/TestRegistry.h"

#include <QLabel>
#include <QTest>

class LargePreviewDialogTest : public QObject {
    Q_OBJECT
private slots:
    // The page fills 90 % of the free room's width or 85 % of its height, whichever it meets
    // first; without a screen, the room is 1024 × 768.
    void scaleForTheRoom_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<double>("scale");
        QTest::newRow("A4 portrait: the height") << QSize(210, 297) << 768 * 0.85 / 297;
        // The width wins narrowly: 921.6 / 297 ≈ 3.103, while the height would allow 652.8 / 210 ≈
        // 3.109.
        QTest::newRow("A4 landscape: the width") << QSize(297, 210) << 1024 * 0.9 / 297;
        // The height alone would give 652.8 / 3000 ≈ 0.22, so this row pins the lower bound of 1.
        QTest::newRow("a page larger than the room: one pixel a millimetre") << QSize(2000, 3000) << 1.0;
        QTest::newRow("no page") << QSize() << 1.0;
    }
    void scaleForTheRoom()
    {
        QFETCH(QSize, page);
        QFETCH(double, scale);
        // The null screen selects the fixed room, so the expected values don't depend on the
        // machine's display.
        QCOMPARE(LargePreviewDialog::pixelsPerMillimetre(page, nullptr), scale);
    }

    void showsThePage()
    {
        QImage page(420, 594, QImage::Format_RGB32);
        page.fill(Qt::red);
        // On the stack, so it must not be closed here: WA_DeleteOnClose would delete it.
        LargePreviewDialog dialog(page, 2.0, nullptr);
        QCOMPARE(dialog.objectName(), QStringLiteral("窗口_整页预览"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("整页预览（第一页）"));
        QVERIFY(dialog.testAttribute(Qt::WA_DeleteOnClose));
        const QPixmap shown = dialog.findChild<QLabel *>(QStringLiteral("画板_整页预览"))->pixmap();
        QCOMPARE(shown.size(), QSize(420, 594));
        QCOMPARE(shown.devicePixelRatio(), 2.0); // 210 × 297 on the screen, drawn at its pixels
    }
};

QUILLMERE_TEST(LargePreviewDialogTest)
#include "LargePreviewDialogTest.moc"
