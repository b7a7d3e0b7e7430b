#pragma once

#include <QEvent>
#include <QFocusEvent>

// Tells whether the user has left a box: the focus moved on inside the window (Tab, a click
// elsewhere). The window losing the focus to another one (a message box, another program) or to a
// drop-down list leaves nothing: the user comes back to the box as it was.
inline bool userLeftBox(const QEvent *event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}
