#include "desktop/widgets/TimedBox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <utility>
#include <vector>

namespace {

struct BoxButton {
    QMessageBox::StandardButton button;
    int id;
    const char16_t *text;
};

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

} // namespace

int showTimedBox(const QString &caption, const QString &message, int timeoutMs, int style)
{
    QMessageBox box(iconOf(style), caption, message);
    const std::vector<BoxButton> buttons = buttonsOf(style);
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
    if (timeoutMs > 0)
        timer.start(timeoutMs);
    box.exec();

    if (timedOut)
        return TimedBoxResult::TimedOut;
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    for (const BoxButton &b : buttons)
        if (b.button == pressed)
            return b.id;
    return buttons.size() > 1 ? TimedBoxResult::Cancel : buttons.front().id;
}
