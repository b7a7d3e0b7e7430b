#pragma once

#include "render/PreviewRender.h"
#include "render/RunObserver.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

struct AppState;
struct DesktopState;
class QLabel;
class QProgressBar;
class QPushButton;

// The small window the output runs show while they work: a bar counting the cards drawn, a fixed
// notice and "隐藏". Pressing the bar and dragging moves the window. While a document is being
// printed, a line below names it and its page, with a button that cancels the document.
class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    // Its "隐藏" asks a preview to stop (DesktopState::previewStopRequested).
    explicit ProgressWindow(DesktopState &desktop, QWidget *parent = nullptr);

    QProgressBar *bar() const { return m_bar; }

    // Shows the document line (an empty name hides it).
    void showDocument(const QString &name, int page);
    // Makes the document line say that the document waits for its printer, and why.
    void showWaiting(const QString &reason);

signals:
    void cancelDocumentRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override; // the caption stays empty

private:
    DesktopState &m_desktop;
    QProgressBar *m_bar;
    QLabel *m_document;
    QPushButton *m_cancelDocument;
    bool m_dragging = false;
    QPoint m_dragOffset;
};

// The runs' handle on the progress window: shows it (creating it when it was closed), sets its
// range and position, hides and closes it. Closing destroys the window; the next show makes a
// new one with the range 0 to 100.
class ProgressWindowController {
public:
    explicit ProgressWindowController(DesktopState &desktop)
        : m_desktop(desktop)
    {}
    ~ProgressWindowController();

    // Shows the window, over `owner` when given: a modal window that is open meanwhile (the
    // settings window) would otherwise keep the user from the window's "隐藏".
    void show(QWidget *owner = nullptr);
    void setRange(int minimum, int maximum);
    void setPosition(int position);
    void hide();
    void close();

    // Does what every run does with the window: shows it from 0 when it starts, its bar following
    // the cards drawn, also in the middle of a page.
    void runStarted(int cards, QWidget *owner = nullptr);
    void cardDrawn(int cardsDrawn);

    ProgressWindow *window() const { return m_window; } // null while closed

private:
    DesktopState &m_desktop;
    QPointer<ProgressWindow> m_window;
};

// The progress window as a printer or image-file run sees it: the windows' events let through
// after every card; the document's "取消打印" takes effect at the end of the page; "隐藏" only hides the window,
// which is closed at the end. While the printer's queue is full the window says so and keeps
// answering.
class PrintProgressObserver : public PrintRunObserver {
public:
    PrintProgressObserver(AppState &state, ProgressWindowController &progress)
        : m_state(state)
        , m_progress(progress)
    {}

    void runStarted(int cards) override;
    void documentStarted(const QString &name) override;
    // Moves the bar and lets the windows' events through.
    void cardDrawn(int cardsDrawn) override;
    bool pageFinished(int page) override;
    // Tells whether the document was cancelled by its button, or the program is ending: a
    // document being sent is then withdrawn.
    bool cancelRequested() override;
    void waitingForPrinter(const QString &reason) override;
    // Lets the time pass with the window answering, "取消打印" ending the pause at once.
    void pause(int milliseconds) override;
    // Answers the windows until the picture has been read or the page written.
    void waitFor(QFuture<void> work) override;
    void runEnded() override;

private:
    AppState &m_state;
    ProgressWindowController &m_progress;
    QString m_document;
    bool m_cancelled = false;
};

// The progress window as a full-page preview sees it: the windows' events let through after
// every card, and "隐藏" (or the program ending) stops the preview there; the page is handed on
// as it grows, and the window is only hidden at the end.
class PreviewProgressObserver : public PreviewObserver {
public:
    using PageSoFar = std::function<void(const QImage &canvas)>;

    // The preview is drawn on `owner`, over which the window shows (a modal window would otherwise
    // keep the user from its "隐藏").
    PreviewProgressObserver(AppState &state, DesktopState &desktop, ProgressWindowController &progress,
                            QWidget *owner, PageSoFar pageSoFar = {})
        : m_state(state)
        , m_desktop(desktop)
        , m_progress(progress)
        , m_owner(owner)
        , m_pageSoFar(std::move(pageSoFar))
    {}

    void runStarted(int cards) override;
    void cardDrawn(int cardsDrawn) override { m_progress.cardDrawn(cardsDrawn); }
    bool continueAfterCard(int cardsDrawn) override;
    void pageSoFar(const QImage &canvas) override;
    // Answers the windows until the picture has been read.
    void waitFor(QFuture<void> reading) override;
    void runEnded() override;

private:
    AppState &m_state;
    DesktopState &m_desktop;
    ProgressWindowController &m_progress;
    QPointer<QWidget> m_owner;
    PageSoFar m_pageSoFar;
    bool m_stopped = false; // stopped by "隐藏" or by the program ending
};
