#include "desktop/progress/ProgressWindow.h"

#include "common/TestRegistry.h"
#include "desktop/DesktopState.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

// Here held is the button state after the event, so a release passes NoButton although its own
// button is the left one. The global point is worked out at sending time and therefore includes
// any earlier window move.
void sendMouse(QWidget *target, QEvent::Type type, QPoint local, Qt::MouseButtons held)
{
    const QPointF global = target->mapToGlobal(QPointF(local));
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(local), global, button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

class ProgressWindowTest : public QObject {
    Q_OBJECT
private slots:
    void controls()
    {
        DesktopState desktop;
        ProgressWindow window(desktop);
        QCOMPARE(window.size(), QSize(380, 51));
        QVERIFY(window.windowTitle().isEmpty());
        auto *bar = window.findChild<QProgressBar *>(QStringLiteral("进度条_当前进度"));
        auto *notice = window.findChild<QLabel *>(QStringLiteral("标签_说明"));
        auto *hide = window.findChild<QPushButton *>(QStringLiteral("按钮_隐藏"));
        QVERIFY(bar && notice && hide);
        QCOMPARE(bar->geometry(), QRect(3, 2, 368, 16));
        QCOMPARE(notice->geometry(), QRect(82, 24, 128, 16));
        QCOMPARE(hide->geometry(), QRect(247, 22, 64, 24));
        QCOMPARE(notice->text(), QStringLiteral("正在处理，请稍候。。。"));
        QCOMPARE(hide->text(), QStringLiteral("隐藏"));
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 0);
    }

    void hideButtonAsksThePreviewToStop()
    {
        DesktopState desktop;
        ProgressWindowController progress(desktop);
        progress.show();
        QVERIFY(progress.window()->isVisible());
        QTest::mouseClick(progress.window()->findChild<QPushButton *>(QStringLiteral("按钮_隐藏")),
                          Qt::LeftButton);
        QVERIFY(desktop.previewStopRequested);
        QVERIFY(progress.window()); // hidden, not closed
        QVERIFY(!progress.window()->isVisible());
        progress.show(); // a run finding it hidden shows it again
        QVERIFY(progress.window()->isVisible());
    }

    void showAfterCloseStartsAfresh()
    {
        DesktopState desktop;
        ProgressWindowController progress(desktop);
        progress.setPosition(5); // no window yet: nothing happens
        progress.show();
        progress.setRange(0, 60);
        progress.setPosition(25);
        QCOMPARE(progress.window()->bar()->maximum(), 60);
        QCOMPARE(progress.window()->bar()->value(), 25);
        progress.close();
        QVERIFY(!progress.window());
        progress.show();
        QCOMPARE(progress.window()->bar()->maximum(), 100);
        QCOMPARE(progress.window()->bar()->value(), 0);
    }

    void draggingTheBarMovesTheWindow()
    {
        DesktopState desktop;
        ProgressWindow window(desktop);
        window.move(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QProgressBar *bar = window.bar();
        const QPoint start = window.pos();

        // A click alone moves nothing.
        sendMouse(bar, QEvent::MouseButtonPress, {10, 5}, Qt::LeftButton);
        sendMouse(bar, QEvent::MouseButtonRelease, {10, 5}, Qt::NoButton);
        QCOMPARE(window.pos(), start);

        sendMouse(bar, QEvent::MouseButtonPress, {10, 5}, Qt::LeftButton);
        sendMouse(bar, QEvent::MouseMove, {40, 25}, Qt::LeftButton);
        sendMouse(bar, QEvent::MouseButtonRelease, {40, 25}, Qt::NoButton);
        QCOMPARE(window.pos(), start + QPoint(30, 20));

        // Moving the mouse after the release leaves the window where it is.
        sendMouse(bar, QEvent::MouseMove, {90, 5}, Qt::NoButton);
        QCOMPARE(window.pos(), start + QPoint(30, 20));
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output is included below it.
QUILLMERE_TEST(ProgressWindowTest)
#include "ProgressWindowTest.moc"
