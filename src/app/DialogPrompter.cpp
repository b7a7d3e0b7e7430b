/*
 * Answers the timed box request by handing it to the free showTimedBox function.
 */
#include "DialogPrompter.h"

#include "TimedBox.h"

int DialogPrompter::showTimedBox(const QString &caption, const QString &message, int timeoutMs,
                                 int style)
{
    // Without the leading :: this method would call itself.
    return ::showTimedBox(caption, message, timeoutMs, style);
}
