#include "desktop/adapters/EventsThrough.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTimer>

namespace {

// The next request of a reader's conversation follows its answer within a few milliseconds.
constexpr int ConversationGapMs = 25;
// A reader that never stops asking must not hold the work up.
constexpr int ConversationMostMs = 500;

// Counts the requests of the accessibility bus (AT-SPI) that are answered meanwhile: Qt hands
// each of them to its bridge, a D-Bus virtual object, as a meta-call event.
class AccessibilityRequests : public QObject {
public:
    AccessibilityRequests() { QCoreApplication::instance()->installEventFilter(this); }

    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall && watched->inherits("QDBusVirtualObject"))
            ++count;
        return false;
    }
};

} // namespace

void letEventsThrough()
{
    if (!QAccessible::isActive()) { // no screen reader: the pending events, as they are
        QCoreApplication::processEvents();
        return;
    }
    AccessibilityRequests requests;
    QCoreApplication::processEvents();
    QElapsedTimer spent;
    spent.start();
    while (requests.count > 0 && spent.elapsed() < ConversationMostMs) {
        requests.count = 0;
        QTimer gap;
        gap.setSingleShot(true);
        gap.start(ConversationGapMs);
        while (gap.isActive() && requests.count == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void waitWithEventsThrough(QFuture<void> reading)
{
    if (!reading.isFinished()) {
        QEventLoop wait;
        QFutureWatcher<void> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &wait, &QEventLoop::quit);
        watcher.setFuture(reading);
        if (!reading.isFinished())
            wait.exec();
    }
    reading.waitForFinished(); // also when the program is ending and the loop was told to leave
}
