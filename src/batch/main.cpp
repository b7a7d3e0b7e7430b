// quillmere-batch: the page engine from the command line.
#include "BatchOptions.h"
#include "BatchRun.h"
#include "core/FontSubstitutions.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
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
        return 2;
    case BatchParse::Run:
        break;
    }
    return runBatch(parse.options, out, err, isatty(fileno(stderr)) != 0);
}
