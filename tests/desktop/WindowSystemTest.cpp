#include "common/ProgressWindowLookup.h"
#include "common/ScriptedPrompter.h"
#include "common/TestFiles.h"
#include "common/TestRegistry.h"
#include "common/Traced.h"
#include "core/AppState.h"
#include "core/PictureTable.h"
#include "desktop/DesktopState.h"
#include "desktop/MainWindow.h"
#include "desktop/progress/ProgressWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <csignal>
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
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c,
                                                          xcb_intern_atom(c, 0, uint16_t(std::strlen(name)),
                                                                          name),
                                                          nullptr);
    if (!atom)
        return QByteArray();
    xcb_get_property_reply_t *reply = xcb_get_property_reply(c,
                                                             xcb_get_property(c, 0, xcb_window_t(window),
                                                                              atom->atom,
                                                                              XCB_GET_PROPERTY_TYPE_ANY, 0,
                                                                              1024),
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
        DesktopState desktop;
        ProgressWindowController progress(desktop);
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

    // A screen reader reads the status bar while a run writes its pages. Its read is a
    // conversation of requests over the accessibility bus, each sent once the one before is
    // answered; the run answers them where it lets the windows' events through, after every page,
    // the whole conversation there rather than one request a page. The reader (read-status-bar, a
    // separate process) starts after the first page; the window is closed once it has read, which
    // ends the run at the next page.
    void screenReaderReadsDuringARun()
    {
        if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
            QSKIP(
                "no screen reader asked for: run under dbus-run-session with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
        // Qt joins the accessibility bus once the session has started it.
        QCOMPARE(QProcess::execute(QStringLiteral(QUILLMERE_READ_STATUS_BAR)), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 30000);
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("p.png"));
        QVERIFY(TestFiles::writePicture(picture, {60, 40}, Qt::red));
        const QString out = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));

        AppState state;
        state.settings = PrintSettings::windowDefaults();
        state.settings.confirmed = 1;
        state.settings.printerName = QStringLiteral("PDF");
        state.settings.toImageFiles = 1;
        state.settings.rows = state.settings.columns = 2; // 500 pages of 4 cards
        ScriptedPrompter prompter;
        prompter.folders = {out};
        MainWindow window(state, &prompter);
        QList<QStringList> rows;
        for (int i = 0; i < 2000; ++i)
            rows << QStringList{QString::number(i + 1), picture, QStringLiteral("甲"),
                                QStringLiteral("张三")};
        window.table()->appendRows(rows);
        window.findChild<QCheckBox *>(QStringLiteral("选择框_按文件夹分类"))->setChecked(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QProcess reader;
        reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        bool started = false;
        int pageAtStart = 0;
        int pageAtEnd = 0;
        QTimer meanwhile;
        connect(&meanwhile, &QTimer::timeout, this, [&] {
            ProgressWindow *progress = progressWindow();
            if (!started && progress && progress->bar()->value() >= 4) {
                started = true;
                reader.start(QStringLiteral(QUILLMERE_READ_STATUS_BAR),
                             {QCoreApplication::applicationName()});
                QVERIFY(reader.waitForStarted());
            } else if (started && pageAtStart == 0 && reader.canReadLine()) {
                // The reader has started up (a while under load) and now begins to ask.
                QCOMPARE(reader.readLine().trimmed(), QByteArray("ready"));
                pageAtStart = progress ? progress->bar()->value() / 4 : 0;
            } else if (started && reader.state() == QProcess::NotRunning && !state.quitting) {
                pageAtEnd = progress ? progress->bar()->value() / 4 : 100;
                window.close();
            }
        });
        meanwhile.start(0);
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("按钮_文件夹准备打印")),
                          Qt::LeftButton);
        meanwhile.stop();
        // Answered one request a page, the reader is still waiting here.
        QTRY_VERIFY_WITH_TIMEOUT(reader.state() == QProcess::NotRunning, 120000);
        QCOMPARE(reader.exitCode(), 0);
        QStringList read = QString::fromUtf8(reader.readAllStandardOutput()).trimmed().split(u'\n');
        if (read.value(0) == QLatin1String("ready"))
            read.removeFirst();
        QCOMPARE(read.value(0), QStringLiteral("打印程序正在初始化...."));
        const int requests = read.value(1).toInt();
        QVERIFY2(requests >= 20, qPrintable(read.join(u' ')));
        // Far fewer pages went by than the reader made requests.
        QVERIFY2(pageAtEnd - pageAtStart < requests / 4,
                 qPrintable(QStringLiteral("%1 requests over pages %2 to %3")
                                .arg(requests)
                                .arg(pageAtStart)
                                .arg(pageAtEnd)));
        QVERIFY(state.quitting);
        QVERIFY(QDir(out).entryList(QDir::Files).size() < 500);
    }

    // The program itself, ended by a stop signal while it searches the folder it was started
    // with: it closes as its window's close button closes it and tells the one who sent the
    // signal, with 128 + its number. A second signal ends it at once. The signal comes when the
    // search opens the folder: strace sends it then.
    void stopSignalsEndTheProgram_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("times");
        QTest::newRow("kill") << int(SIGTERM) << 1;
        QTest::newRow("Ctrl+C") << int(SIGINT) << 1;
        QTest::newRow("session end") << int(SIGHUP) << 1;
        QTest::newRow("Ctrl+C twice") << int(SIGINT) << 2;
    }
    void stopSignalsEndTheProgram()
    {
        QFETCH(int, signal);
        QFETCH(int, times);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("照片"));
        QVERIFY(TestFiles::writePicture(folder + QStringLiteral("/一.jpg"), {40, 30}, Qt::red));
        QProcess program;
        leaveLeaksUnchecked(program);
        program.start(QStringLiteral("strace"),
                      {QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                       QStringLiteral("-P"), folder, QStringLiteral("-e"), QStringLiteral("trace=openat"),
                       QStringLiteral("-e"),
                       QStringLiteral("inject=openat:signal=%1:when=1..%2").arg(signal).arg(times),
                       QStringLiteral(QUILLMERE_DESKTOP), folder});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 128 + signal);
    }
};

QUILLMERE_TEST(WindowSystemTest)
#include "WindowSystemTest.moc"
