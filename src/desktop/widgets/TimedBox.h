#pragma once

#include "core/Prompter.h"

#include <QList>
#include <QRect>
#include <QString>

// Shows a modal message box without owner that closes itself after timeoutMs. Returns the
// identifier of the pressed button (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No) or
// TimedBoxResult::TimedOut when the time ran out. The style is the button set (0 OK, 1 OK and
// Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel) plus the icon (16 error,
// 32 question, 48 warning, 64 information). A time-out of 0 or less never runs out. The box opens
// clear of the windows `keepClear` gives (frames in screen coordinates), where the screen has room.
int showTimedBox(const QString &caption, const QString &message, int timeoutMs, int style = BoxStyle::OkOnly,
                 const QList<QRect> &keepClear = {});

// Gives where a box of `size` (its frame) goes on `screen` so that it covers none of `keepClear`:
// where it would open anyway (`wanted`) when that covers nothing, else below, above, right or left
// of what it keeps clear of, the first that fits on the screen.
QPoint clearPlace(const QRect &wanted, const QList<QRect> &keepClear, const QRect &screen);
