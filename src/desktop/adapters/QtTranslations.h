#pragma once

class QCoreApplication;
class QTranslator;

// Installs Qt's own texts in Chinese, as the rest of the program speaks: the buttons and labels of
// the font dialog, the folder chooser and the message boxes, and the line edits' context menu. The
// translator belongs to the application; none when Qt's Chinese translations are not installed (the
// dialogs then speak English).
QTranslator *installQtTranslations(QCoreApplication &app);
