#pragma once

#include "core/Prompter.h"

#include <QString>

// Shows a modal message box without owner that closes itself after timeoutMs. Returns the
// identifier of the pressed button (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No) or
// TimedBoxResult::TimedOut when the time ran out. The style is the button set (0 OK, 1 OK and
// Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel) plus the icon (16 error,
// 32 question, 48 warning, 64 information). A time-out of 0 or less never runs out.
int showTimedBox(const QString &caption, const QString &message, int timeoutMs, int style = BoxStyle::OkOnly);
