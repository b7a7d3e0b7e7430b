// Times the settings window's full-page preview ("整页预览") of the first page of a list, as the
// user meets it: from the click until the page is shown, and the longest time the window went
// without serving its events meanwhile. Usage: quillmere-preview-bench LIST [ROUNDS]
#include "core/AppState.h"
#include "core/ColumnRoles.h"
#include "core/FontChooser.h"
#include "core/FontSubstitutions.h"
#include "core/PictureTable.h"
#include "core/Prompter.h"
#include "core/TableText.h"
#include "desktop/PrintSettingsWindow.h"
#include "desktop/ProgressWindow.h"
#include "desktop/WindowLook.h"
#include "output/JobCutter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

#include <ctime>

namespace {

struct Silent : Prompter {
    int showTimedBox(const QString &, const QString &, int, int) override { return TimedBoxResult::Ok; }
    QString chooseFileToOpen(const QString &, const QString &) override { return {}; }
    QString chooseFolder(const QString &) override { return {}; }
};
struct NoFonts : FontChooser {
    std::optional<FontSpec> chooseFont(const FontSpec &) override { return std::nullopt; }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    installFontSubstitutions();
    applyWindowLook(app);
    QTextStream out(stdout);
    if (argc < 2) {
        out << "usage: quillmere-preview-bench LIST [ROUNDS]\n";
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    QFile list(QString::fromLocal8Bit(argv[1]));
    if (!list.open(QIODevice::ReadOnly)) {
        out << "cannot read " << list.fileName() << '\n';
        return 1;
    }
    PictureTable table;
    table.importBlock(TableText::parse(TableText::decodeBytes(list.readAll())));

    AppState state;
    Silent prompter;
    NoFonts fonts;
    ProgressWindowController progress(state);
    state.currentJob = JobCutter::settingsJob(table, ColumnRoles{}, QStringLiteral("&f 第&p页"),
                                              QStringLiteral("&y-&m-&d"));
    PrintSettingsWindow window(state, prompter, fonts, progress);
    window.show();
    QCoreApplication::processEvents();

    // A timer that should fire every 10 ms: how late it comes is how long the window was deaf.
    QElapsedTimer sinceTick;
    QElapsedTimer clock;
    qint64 longestGap = 0;
    QList<QPair<qint64, qint64>> gaps;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 gap = sinceTick.restart();
        longestGap = std::max(longestGap, gap);
        if (qEnvironmentVariableIsSet("PREVIEW_BENCH_GAPS"))
            gaps.append({clock.elapsed(), gap});
    });
    auto *button = window.findChild<QPushButton *>(QStringLiteral("按钮_打印预览"));
    for (int round = 1; round <= rounds; ++round) {
        longestGap = 0;
        sinceTick.start();
        tick.start();
        clock.start();
        const std::clock_t cpuBefore = std::clock();
        button->click();
        const qint64 elapsed = clock.elapsed();
        const qint64 cpu = qint64(double(std::clock() - cpuBefore) * 1000 / CLOCKS_PER_SEC);
        tick.stop();
        out << "round " << round << ": preview " << elapsed << " ms (CPU " << cpu
            << " ms), longest pause of the window " << longestGap << " ms, page "
            << window.previewPage().width() << "x" << window.previewPage().height() << '\n';
        for (const auto &gap : std::as_const(gaps))
            out << "  at " << gap.first << " ms: " << gap.second << " ms\n";
        gaps.clear();
        out.flush();
    }
    return 0;
}
