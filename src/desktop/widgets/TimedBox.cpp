/*
 * Builds a message box from a numeric style, runs it modally with an optional timer and translates
 * the outcome back into a button number. buttonsOf supplies both the buttons to add and the table
 * by which the pressed one is looked up afterwards. clearPlace is plain geometry without any
 * window, used only when there are areas to keep clear.
 */
#include "desktop/widgets/TimedBox.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Ties Qt's button to the number callers receive and to its caption; text points at a string
// literal, so nothing has to be freed.
struct BoxButton {
    QMessageBox::StandardButton button;
    int id;
    const char16_t *text;
};

// Button sets outside 1 to 5 fall back to OK alone, so the list is never empty and front() may be
// used on it.
std::vector<BoxButton> buttonsOf(int style)
{
    const BoxButton ok{QMessageBox::Ok, 1, u"确定"};
    const BoxButton cancel{QMessageBox::Cancel, 2, u"取消"};
    const BoxButton abort{QMessageBox::Abort, 3, u"中止"};
    const BoxButton retry{QMessageBox::Retry, 4, u"重试"};
    const BoxButton ignore{QMessageBox::Ignore, 5, u"忽略"};
    const BoxButton yes{QMessageBox::Yes, 6, u"是"};
    const BoxButton no{QMessageBox::No, 7, u"否"};
    switch (style & BoxStyle::ButtonMask) {
    case 1:
        return {ok, cancel};
    case 2:
        return {abort, retry, ignore};
    case 3:
        return {yes, no, cancel};
    case 4:
        return {yes, no};
    case 5:
        return {retry, cancel};
    default:
        return {ok};
    }
}

QMessageBox::Icon iconOf(int style)
{
    // Compares the whole masked value, since the icon numbers are not separate bits: 48 (warning)
    // contains both 16 and 32.
    switch (style & BoxStyle::IconMask) {
    case BoxStyle::IconError:
        return QMessageBox::Critical;
    case BoxStyle::IconQuestion:
        return QMessageBox::Question;
    case BoxStyle::IconWarning:
        return QMessageBox::Warning;
    case BoxStyle::IconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

bool coversAny(const QRect &place, const QList<QRect> &keepClear)
{
    for (const QRect &kept : keepClear)
        if (place.intersects(kept))
            return true;
    return false;
}

} // namespace

QPoint clearPlace(const QRect &wanted, const QList<QRect> &keepClear, const QRect &screen)
{
    if (!coversAny(wanted, keepClear))
        return wanted.topLeft();
    // Starts as a null rectangle, which a union ignores, so the result is the bounding box of the
    // kept areas alone.
    QRect all;
    for (const QRect &kept : keepClear)
        all |= kept;
    constexpr int Gap = 8;
    // The inner max keeps the upper limit from falling below the lower one when the box is larger
    // than the screen, as clamp requires.
    const int x = std::clamp(wanted.x(), screen.left(),
                             std::max(screen.left(), screen.right() - wanted.width()));
    const int y = std::clamp(wanted.y(), screen.top(),
                             std::max(screen.top(), screen.bottom() - wanted.height()));
    // QRect's bottom() and right() are the last pixels inside, hence the + 1. For a kept area from
    // y 100 to 299 and a box 120 high, below starts at 308 and above at 100 - 8 - 120 = -28, which
    // does not fit on a screen starting at 0.
    const QList<QPoint> candidates{{x, all.bottom() + 1 + Gap},
                                   {x, all.top() - Gap - wanted.height()},
                                   {all.right() + 1 + Gap, y},
                                   {all.left() - Gap - wanted.width(), y}};
    for (const QPoint &candidate : candidates) {
        const QRect place(candidate, wanted.size());
        if (screen.contains(place) && !coversAny(place, keepClear))
            return candidate;
    }
    return candidates.constFirst(); // no room anywhere: below, partly off the screen
}

int showTimedBox(const QString &caption, const QString &message, int timeoutMs, int style,
                 const QList<QRect> &keepClear)
{
    QMessageBox box(iconOf(style), caption, message);
    const std::vector<BoxButton> buttons = buttonsOf(style);
    // Only the caption is replaced; the button stays a standard one, which the lookup after exec
    // relies on.
    for (const BoxButton &b : buttons)
        box.addButton(b.button)->setText(QString::fromUtf16(b.text));
    // Closing the box counts as Cancel where there is one, as the only button otherwise.
    if (box.button(QMessageBox::Cancel))
        box.setEscapeButton(QMessageBox::Cancel);
    else if (buttons.size() == 1)
        box.setEscapeButton(buttons.front().button);

    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &box, [&] {
        timedOut = true;
        box.done(0);
    });
    // The time starts before the box is placed and shown, but the timeout can only be delivered
    // once exec runs the event loop.
    if (timeoutMs > 0)
        timer.start(timeoutMs);
    if (!keepClear.isEmpty()) {
        // The box's frame is not known before it shows: its size with room for a title bar.
        box.adjustSize();
        const QScreen *screen = QGuiApplication::primaryScreen();
        // A plain 1024 by 768 area stands in when there is no primary screen.
        const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        QRect frame(QPoint(), box.size() + QSize(16, 40));
        frame.moveCenter(available.center());
        const QPoint place = clearPlace(frame, keepClear, available);
        box.move(place);
    }
    box.exec();

    // Comes first, because a box closed by the timer has no clicked button to look up.
    if (timedOut)
        return TimedBoxResult::TimedOut;
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    for (const BoxButton &b : buttons)
        if (b.button == pressed)
            return b.id;
    // Reached when no listed button was clicked: the answer is Cancel for a set of several
    // buttons, else the only button's number.
    return buttons.size() > 1 ? TimedBoxResult::Cancel : buttons.front().id;
}
