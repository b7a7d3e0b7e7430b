// quillmere-batch runs the page engine from the command line.
#include "batch/BatchOptions.h"
#include "batch/BatchRun.h"
#include "core/FontSubstitutions.h"
#include "core/StopSignals.h"

#include <QGuiApplication>
#include <QTextStream>

#include <unistd.h>

#include <cstdio>

namespace {

// Standard error carries this command's own messages. Qt's remarks on its surroundings (no
// XDG_RUNTIME_DIR under cron, ssh or in a container, say) tell the one who runs it nothing; only
// what ends the program is passed on.
void ownMessagesOnly(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(ownMessagesOnly);
    // Ctrl+C and kill end a run at its next page or phase, leaving nothing half-written or
    // half-sent. Where that cannot be arranged, they end it on the spot as they always would.
    StopSignals::install();
    // Pages are drawn off screen: no display is needed, also on a server.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("quillmere-batch"));
    QGuiApplication::setApplicationVersion(QStringLiteral(QUILLMERE_VERSION));
    installFontSubstitutions();

    QTextStream out(stdout);
    QTextStream err(stderr);
    const BatchParse parse = parseBatchOptions(QCoreApplication::arguments());
    switch (parse.outcome) {
    case BatchParse::Help:
        out << parse.message;
        return 0;
    case BatchParse::Error:
        err << parse.message << '\n';
        return parse.exitCode;
    case BatchParse::Run:
        break;
    }
    return runBatch(parse.options, out, err, isatty(fileno(stderr)) != 0);
}
