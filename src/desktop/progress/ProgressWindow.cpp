#include "desktop/progress/ProgressWindow.h"

#include "core/AppState.h"
#include "desktop/DesktopState.h"
#include "desktop/adapters/EventsThrough.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection,
                                                           xcb_intern_atom(connection, 0,
                                                                           uint16_t(std::strlen(name)), name),
                                                           nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Qt's X11 platform names a window without a title after the program ("quillmere"): it writes
// the application's name into the window's _NET_WM_NAME whenever it makes the native window.
// The name is written again here as the empty text, which window managers show as no caption.
void clearCaption(QWidget *window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return; // other platforms keep the title as it is given
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || !window->windowHandle() || !window->windowHandle()->handle())
        return;
    const xcb_atom_t name = internAtom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = internAtom(connection, "UTF8_STRING");
    if (name == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), name, utf8, 8, 0,
                        nullptr);
    xcb_flush(connection);
}

} // namespace

ProgressWindow::ProgressWindow(DesktopState &desktop, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_desktop(desktop)
    , m_bar(new QProgressBar(this))
{
    setWindowTitle(QString());
    setFixedSize(380, 51);

    m_bar->setObjectName(QStringLiteral("进度条_当前进度"));
    m_bar->setGeometry(3, 2, 368, 16);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->installEventFilter(this);

    auto *notice = new QLabel(QStringLiteral("正在处理，请稍候。。。"), this);
    notice->setObjectName(QStringLiteral("标签_说明"));
    notice->setGeometry(82, 24, 128, 16);

    auto *hideButton = new QPushButton(QStringLiteral("隐藏"), this);
    hideButton->setObjectName(QStringLiteral("按钮_隐藏"));
    hideButton->setGeometry(247, 22, 64, 24);
    connect(hideButton, &QPushButton::clicked, this, [this] {
        m_desktop.previewStopRequested = true;
        hide();
    });

    m_document = new QLabel(this);
    m_document->setObjectName(QStringLiteral("标签_打印文档"));
    m_document->setGeometry(3, 52, 290, 16);
    m_document->setTextFormat(Qt::PlainText);
    m_cancelDocument = new QPushButton(QStringLiteral("取消打印"), this);
    m_cancelDocument->setObjectName(QStringLiteral("按钮_取消打印"));
    m_cancelDocument->setGeometry(300, 48, 72, 24);
    connect(m_cancelDocument, &QPushButton::clicked, this, [this] {
        m_cancelDocument->setEnabled(false);
        m_document->setText(QStringLiteral("正在取消打印……"));
        emit cancelDocumentRequested();
    });
    showDocument(QString(), 0);
}

// Each show may come with a new native window (shown over another owner): the caption is
// cleared before the window is mapped and a window manager reads it.
void ProgressWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    clearCaption(this);
}

void ProgressWindow::showDocument(const QString &name, int page)
{
    const bool printing = !name.isEmpty();
    m_document->setVisible(printing);
    m_cancelDocument->setVisible(printing);
    setFixedSize(380, printing ? 76 : 51);
    if (printing && m_cancelDocument->isEnabled())
        m_document->setText(QStringLiteral("%1  第 %2 页").arg(name).arg(page));
}

void ProgressWindow::showWaiting(const QString &reason)
{
    if (!m_cancelDocument->isEnabled())
        return; // being cancelled
    m_document->setText(QStringLiteral("打印机的队列已满，正在等待……"));
    m_document->setToolTip(reason);
}

bool ProgressWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_bar)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        // The window system moves the window where it can; elsewhere the bar follows the mouse.
        if (windowHandle() && windowHandle()->startSystemMove())
            return true;
        m_dragging = true;
        m_dragOffset = mouse->globalPosition().toPoint() - pos();
        return true;
    }
    case QEvent::MouseMove:
        if (m_dragging) {
            move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_dragOffset);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragging && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_dragging = false;
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

ProgressWindowController::~ProgressWindowController()
{
    close();
}

void ProgressWindowController::show(QWidget *owner)
{
    if (!m_window)
        m_window = new ProgressWindow(m_desktop, owner);
    else if (owner && m_window->parentWidget() != owner)
        m_window->setParent(owner, m_window->windowFlags());
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void ProgressWindowController::setRange(int minimum, int maximum)
{
    if (m_window)
        m_window->bar()->setRange(minimum, maximum);
}

void ProgressWindowController::setPosition(int position)
{
    if (m_window)
        m_window->bar()->setValue(position);
}

void ProgressWindowController::hide()
{
    if (m_window)
        m_window->hide();
}

void ProgressWindowController::close()
{
    delete m_window.data();
}

void ProgressWindowController::runStarted(int cards, QWidget *owner)
{
    show(owner);
    setRange(0, cards);
    setPosition(0);
}

void ProgressWindowController::cardDrawn(int cardsDrawn)
{
    setPosition(cardsDrawn);
    // The bar moves with every card, also in the middle of a page.
    if (m_window && m_window->isVisible())
        m_window->bar()->repaint();
}

void PrintProgressObserver::runStarted(int cards)
{
    m_cancelled = false;
    m_document.clear();
    m_progress.runStarted(cards);
    if (ProgressWindow *window = m_progress.window())
        window->showDocument(QString(), 0);
    // The first card can take a while: the window is drawn now. No input is taken here; the
    // user's clicks wait for the first card.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void PrintProgressObserver::documentStarted(const QString &name)
{
    m_document = name;
    ProgressWindow *window = m_progress.window();
    if (!window)
        return;
    window->showDocument(name, 1);
    QObject::connect(window, &ProgressWindow::cancelDocumentRequested, window,
                     [this] { m_cancelled = true; });
}

void PrintProgressObserver::cardDrawn(int cardsDrawn)
{
    m_progress.cardDrawn(cardsDrawn);
    // A page of large pictures takes seconds to draw and write: the windows, and a screen reader
    // reading them, are answered after every card, not only at the page's end.
    letEventsThrough();
}

bool PrintProgressObserver::pageFinished(int page)
{
    if (ProgressWindow *window = m_progress.window(); window && !m_document.isEmpty())
        window->showDocument(m_document, page + 1);
    letEventsThrough();
    return !m_state.quitting;
}

bool PrintProgressObserver::cancelRequested()
{
    return m_cancelled || m_state.quitting;
}

void PrintProgressObserver::waitingForPrinter(const QString &reason)
{
    if (ProgressWindow *window = m_progress.window())
        window->showWaiting(reason);
}

void PrintProgressObserver::pause(int milliseconds)
{
    if (cancelRequested())
        return;
    QEventLoop wait;
    QTimer::singleShot(milliseconds, &wait, &QEventLoop::quit);
    if (ProgressWindow *window = m_progress.window())
        QObject::connect(window, &ProgressWindow::cancelDocumentRequested, &wait, &QEventLoop::quit);
    wait.exec(); // closing the program leaves this loop too
}

void PrintProgressObserver::waitFor(QFuture<void> work)
{
    waitWithEventsThrough(work);
}

void PrintProgressObserver::runEnded()
{
    m_progress.hide();
    m_progress.setPosition(0);
    m_progress.close();
    QCoreApplication::processEvents();
}

void PreviewProgressObserver::runStarted(int cards)
{
    m_stopped = false;
    m_desktop.previewStopRequested = false; // left over from a run's "隐藏"
    m_progress.runStarted(cards, m_owner);  // its first card comes at once
}

bool PreviewProgressObserver::continueAfterCard(int)
{
    letEventsThrough();
    m_stopped = m_desktop.previewStopRequested || m_state.quitting;
    return !m_stopped;
}

void PreviewProgressObserver::waitFor(QFuture<void> reading)
{
    waitWithEventsThrough(reading);
}

void PreviewProgressObserver::pageSoFar(const QImage &canvas)
{
    if (m_pageSoFar)
        m_pageSoFar(canvas);
}

void PreviewProgressObserver::runEnded()
{
    if (!m_stopped)
        letEventsThrough(); // the last card's events, as after every other card
    m_progress.setPosition(0);
    m_progress.hide();
    m_desktop.previewStopRequested = false;
}
