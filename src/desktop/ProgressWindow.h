#pragma once

#include "compose/RunObserver.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

struct AppState;
class QLabel;
class QProgressBar;
class QPushButton;

// The small window the output runs show while they work: a bar counting the cards drawn, a fixed
// notice and "隐藏". Pressing the bar and dragging moves the window. While a document is being
// printed, a line below names it and its page, with a button that cancels the document.
class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWindow(AppState &state, QWidget *parent = nullptr);

    QProgressBar *bar() const { return m_bar; }

    // Shows the document line (an empty name hides it).
    void showDocument(const QString &name, int page);

signals:
    void cancelDocumentRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override; // the caption stays empty

private:
    AppState &m_state;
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
    explicit ProgressWindowController(AppState &state) : m_state(state) {}
    ~ProgressWindowController();

    // Shown over `owner` when given: a modal window that is open meanwhile (the settings window)
    // would otherwise keep the user from the window's "隐藏".
    void show(QWidget *owner = nullptr);
    void setRange(int minimum, int maximum);
    void setPosition(int position);
    void hide();
    void close();

    ProgressWindow *window() const { return m_window; } // null while closed

private:
    AppState &m_state;
    QPointer<ProgressWindow> m_window;
};

// The progress window as the runs see it: shown at the start of a run, the bar following the
// cards, events let through after every page (where "隐藏" and the document's cancel button take
// effect), hidden and closed at the end.
class ProgressRunObserver : public PrintRunObserver {
public:
    ProgressRunObserver(AppState &state, ProgressWindowController &progress)
        : m_state(state), m_progress(progress) {}

    void runStarted(int cards) override;
    void documentStarted(const QString &name) override;
    void cardDrawn(int cardsDrawn) override;
    bool pageFinished(int page) override;
    bool cancelRequested() override { return m_cancelled; }
    void runEnded() override;

private:
    AppState &m_state;
    ProgressWindowController &m_progress;
    QString m_document;
    bool m_cancelled = false;
};
