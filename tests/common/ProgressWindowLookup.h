#pragma once

#include "desktop/progress/ProgressWindow.h"

#include <QApplication>

// The progress window is a window of its own, not a child of the main window: found among the
// top-level windows, or none while it is closed.
inline ProgressWindow *progressWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *progress = qobject_cast<ProgressWindow *>(widget))
            return progress;
    return nullptr;
}
