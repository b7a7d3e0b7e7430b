#include "MainWindow.h"
#include "WindowLook.h"
#include "core/AppState.h"
#include "core/FontSubstitutions.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmere"));
    installFontSubstitutions();
    applyWindowLook(app);

    // The process-wide state: the settings record, the current job and the card template,
    // created before the main window and handed to it.
    AppState state;
    MainWindow window(state);
    window.show();
    return app.exec();
}
