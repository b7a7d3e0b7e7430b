#include "common/TestRegistry.h"

#include "core/AppState.h"
#include "desktop/ProgressWindow.h"

#include <QGuiApplication>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_connection_t *connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr; // the offscreen platform may answer too, without a server
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// A property of a window as the X server holds it, which is what window managers read; null when
// the window has none.
QByteArray windowProperty(WId window, const char *name)
{
    xcb_connection_t *c = connection();
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!atom)
        return QByteArray();
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(window), atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr);
    std::free(atom);
    if (!reply)
        return QByteArray();
    QByteArray value;
    if (reply->type != XCB_NONE)
        value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
}

} // namespace

// The windows as the window system sees them, on a real X server (Xvfb): "desktop_x11" in CTest.
// On any other platform these tests are skipped.
class WindowSystemTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!connection())
            QSKIP("no X server: run as desktop_x11 (xvfb-run with QT_QPA_PLATFORM=xcb)");
    }

    // The progress window's caption stays empty: Qt would name a window without a title after
    // the program ("quillmere"). Also when the window is shown again, and when it is shown over
    // the settings window, which gives it a new native window.
    void progressWindowCaptionStaysEmpty()
    {
        AppState state;
        ProgressWindowController progress(state);
        QWidget owner;
        owner.setWindowTitle(QStringLiteral("打印机设置窗口"));
        owner.show();
        for (QWidget *over : {static_cast<QWidget *>(nullptr), static_cast<QWidget *>(nullptr), &owner}) {
            progress.show(over);
            QVERIFY(QTest::qWaitForWindowExposed(progress.window()));
            const WId window = progress.window()->winId();
            QCOMPARE(windowProperty(window, "_NET_WM_NAME"), QByteArray(""));
            QCOMPARE(windowProperty(window, "WM_NAME"), QByteArray(""));
            progress.hide();
        }
        // The other windows keep their names.
        QCOMPARE(QString::fromUtf8(windowProperty(owner.winId(), "_NET_WM_NAME")),
                 QStringLiteral("打印机设置窗口"));
    }
};

QUILLMERE_TEST(WindowSystemTest)
#include "WindowSystemTest.moc"
