#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

struct AppState;
class QProgressBar;

// The small window the output runs show while they work: a bar counting the cards drawn, a fixed
// notice and "隐藏". Pressing the bar and dragging moves the window.
class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWindow(AppState &state, QWidget *parent = nullptr);

    QProgressBar *bar() const { return m_bar; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppState &m_state;
    QProgressBar *m_bar;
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
