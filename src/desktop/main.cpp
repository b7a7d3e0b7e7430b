#include "core/AppState.h"
#include "core/FontSubstitutions.h"
#include "core/StopSignals.h"
#include "desktop/MainWindow.h"
#include "desktop/adapters/QtTranslations.h"
#include "desktop/widgets/WindowLook.h"
#include "readers/folders/FolderSearch.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

void describeCommandLine(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QStringLiteral(
            "Quillmere：批量打印图片，每页按等大的格子排放多张。\n"
            "启动时给出的路径填入图片清单：一个文件夹像“搜索”按钮一样搜索（不包括子文件夹，\n"
            "需要时勾选“包括子文件夹”再按“搜索”），文本清单（.txt）像“导入Tessaly文本”一样导入，\n"
            "表格文件（.xlsx .ods .xls .csv）像表格右键菜单的“打开表格文件…”一样打开，连同单元格里的照片，\n"
            "图片文件（%1）和多个文件夹像拖入窗口一样加入。\n"
            "作业文件（.qmjob）像表格右键菜单的“打开作业…”一样打开：图片清单、列的用途、\n"
            "页眉页脚、打印设置和卡片都取自它。")
            .arg(FolderSearch::pictureExtensionsText()));
    parser.addPositionalArgument(QStringLiteral("路径"),
                                 QStringLiteral(
                                     "要打开的文件夹、图片文件、文本清单、表格文件或作业文件，可以有多个。"),
                                 QStringLiteral("[路径…]"));
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("显示本说明。")});
    parser.addOption({{QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("显示版本号。")});
}

// --help and --version are answered before the window system is touched, so that they work in a
// terminal without a display.
bool asksForTextOnly(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        for (const char *option : {"-h", "--help", "-v", "--version"})
            if (std::strcmp(argv[i], option) == 0)
                return true;
    }
    return false;
}

int answerInText(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    describeCommandLine(parser);
    QTextStream out(stdout);
    if (!parser.parse(QCoreApplication::arguments())) {
        QTextStream(stderr) << parser.errorText() << QStringLiteral("（--help 显示说明）\n");
        return 2;
    }
    if (parser.isSet(QStringLiteral("help")))
        out << parser.helpText();
    else
        out << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion() << '\n';
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("quillmere"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLMERE_VERSION));
    if (asksForTextOnly(argc, argv))
        return answerInText(argc, argv);

    // The window system takes its own options (-platform, -style …) out of the arguments first.
    QApplication app(argc, argv);
    // Window managers find the menu entry and its icon through the desktop entry's name.
    QGuiApplication::setDesktopFileName(QStringLiteral("quillmere"));
    QCommandLineParser parser;
    describeCommandLine(parser);
    if (!parser.parse(QCoreApplication::arguments())) {
        QTextStream(stderr) << parser.errorText() << QStringLiteral("（--help 显示说明）\n");
        return 2;
    }
    installFontSubstitutions();
    applyWindowLook(app);
    installQtTranslations(app);

    // The process-wide state (the settings record, the current job and the card template) is
    // created before the main window and handed to it.
    AppState state;
    MainWindow window(state);
    window.show();
    // Ctrl+C, a kill or the session ending closes the program as its window's close button
    // does: a run or a search ends at its next page or folder and leaves nothing half-written or
    // half-sent. Without the descriptor to notice them by, they end the program as they always
    // would.
    std::unique_ptr<QSocketNotifier> stopSignal;
    if (StopSignals::install()) {
        stopSignal = std::make_unique<QSocketNotifier>(StopSignals::descriptor(), QSocketNotifier::Read);
        // The signal is taken once: the pipe is never drained, and the run being ended still lets
        // events through.
        QObject::connect(stopSignal.get(), &QSocketNotifier::activated, &window, [&window, &stopSignal] {
            stopSignal->setEnabled(false);
            window.close();
        });
    }
    // The paths open once the window is on screen, so that a long search shows its progress.
    const QStringList paths = parser.positionalArguments();
    if (!paths.isEmpty())
        QMetaObject::invokeMethod(
            &window, [&window, paths] { window.openPaths(paths); }, Qt::QueuedConnection);
    const int code = app.exec();
    if (const int signal = StopSignals::received())
        return StopSignals::exitCode(signal);
    return code;
}
