// Times the settings window's full-page preview ("整页预览") of the first page of a list, as the
// user meets it: from the click until the page is shown, and the longest time the window went
// without serving its events meanwhile. The first preview, then previews after a change of the
// left margin, the rows, the fit mode and the orientation (the pictures kept from the first
// serve them), beside the floor: the same photos decoded at the preview's scale on every core,
// with the same decoder. Usage: quillmere-preview-bench LIST [ROUNDS]
#include "core/AppState.h"
#include "core/ColumnRoles.h"
#include "core/FontChooser.h"
#include "core/FontSubstitutions.h"
#include "core/PictureTable.h"
#include "core/Prompter.h"
#include "core/TableText.h"
#include "desktop/DesktopState.h"
#include "desktop/progress/ProgressWindow.h"
#include "desktop/settings/PrintSettingsWindow.h"
#include "desktop/widgets/WindowLook.h"
#include "jobs/JobCutter.h"
#include "pictures/ImageCodec.h"
#include "render/PreviewCache.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>

#include <ctime>
#include <functional>
#include <utility>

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
    DesktopState desktop;
    Silent prompter;
    NoFonts fonts;
    ProgressWindowController progress(desktop);
    state.currentJob = JobCutter::settingsJob(table, ColumnRoles{}, QStringLiteral("&f 第&p页"),
                                              QStringLiteral("&y-&m-&d"));
    PrintSettingsWindow window(state, desktop, prompter, fonts, progress);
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
    // The floor: every photo of the page decoded at one eighth (the preview's scale: a card of a
    // few dozen pixels), spread over every core, as the preview's workers do.
    QStringList photos = state.currentJob.paths.mid(0, 25);
    for (int run = 0; run < 2; ++run) {
        QElapsedTimer floorClock;
        floorClock.start();
        QtConcurrent::blockingMap(photos, [](const QString &path) {
            ImageCodec codec;
            codec.decodeFileScaled(path, QSize(40, 40));
        });
        out << "floor: 25 photos decoded at the preview's scale on " << QThread::idealThreadCount()
            << " cores: " << floorClock.elapsed() << " ms\n";
    }

    PreviewCache cache;
    window.setPreviewCache(&cache);
    auto *button = window.findChild<QPushButton *>(QStringLiteral("按钮_打印预览"));
    const QList<std::pair<QString, std::function<void()>>> changes{
        {QStringLiteral("first preview"), [] {}},
        {QStringLiteral("again, left margin 6 mm"),
         [&] {
             window.findChild<QLineEdit *>(QStringLiteral("编辑框_左边距"))->setText(QStringLiteral("6"));
         }},
        {QStringLiteral("again, 4 rows"),
         [&] { window.findChild<QLineEdit *>(QStringLiteral("编辑框_行数"))->setText(QStringLiteral("4")); }},
        {QStringLiteral("again, fit 5"),
         [&] { window.findChild<QComboBox *>(QStringLiteral("组合框_照片打印方式"))->setCurrentIndex(5); }},
        {QStringLiteral("again, landscape"),
         [&] { window.findChild<QRadioButton *>(QStringLiteral("单选框_横向打印"))->setChecked(true); }},
    };
    for (int round = 1; round <= rounds; ++round) {
        if (round > 1)
            cache.clear(); // the first preview again

        for (const auto &[what, change] : changes) {
            change();
            longestGap = 0;
            sinceTick.start();
            tick.start();
            clock.start();
            const std::clock_t cpuBefore = std::clock();
            button->click();
            const qint64 elapsed = clock.elapsed();
            const qint64 cpu = qint64(double(std::clock() - cpuBefore) * 1000 / CLOCKS_PER_SEC);
            tick.stop();
            out << "round " << round << ", " << what << ": preview " << elapsed << " ms (CPU " << cpu
                << " ms), longest pause of the window " << longestGap << " ms, page "
                << window.previewPage().width() << "x" << window.previewPage().height() << '\n';
            for (const auto &gap : std::as_const(gaps))
                out << "  at " << gap.first << " ms: " << gap.second << " ms\n";
            gaps.clear();
            out.flush();
        }
        // Back to the starting values for the next round.
        window.findChild<QLineEdit *>(QStringLiteral("编辑框_左边距"))->setText(QStringLiteral("5"));
        window.findChild<QLineEdit *>(QStringLiteral("编辑框_行数"))->setText(QStringLiteral("5"));
        window.findChild<QComboBox *>(QStringLiteral("组合框_照片打印方式"))->setCurrentIndex(0);
        window.findChild<QRadioButton *>(QStringLiteral("单选框_纵向打印"))->setChecked(true);
    }
    return 0;
}
