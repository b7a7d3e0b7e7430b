/*
 * Installs the build into a temporary directory and checks the result from outside, by looking at
 * the files and by running the installed programs and the standard validators on them.
 * initTestCase() has to come first, since it fills the one prefix that the other tests read
 * through installed(). Outside programs go through run(), which reports a failed start, a timeout
 * and a crash as exit code -1, so a test need only compare the code with 0. Text files go through
 * readText(), where a file that cannot be opened reads as empty text and then fails the content
 * checks.
 */
#include "common/TestRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// The result of one run(). The code starts at -1, which no normal exit gives, so a Ran returned
// early still counts as a failure, with both texts empty.
struct Ran {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program without a display: what is installed must answer from a plain terminal.
Ran run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &extra = QProcessEnvironment())
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child inherits the caller's environment, so these three have to be taken out by name;
    // otherwise a run from a desktop session would hide that a program needs a display.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    // Applied after the removals, so that a caller's value wins over the inherited one, and could
    // even put back one of the three names.
    for (const QString &name : extra.keys())
        environment.insert(name, extra.value(name));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Ran ran;
    // False when the program could not be started as well as after two minutes. Tests of outside
    // tools therefore add the package to install to their message, as there is no output to
    // explain the failure.
    if (!process.waitForFinished(120000))
        return ran;
    // After a crash exitCode() means nothing, so the exit status is asked first.
    ran.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    ran.out = QString::fromUtf8(process.readAllStandardOutput());
    ran.err = QString::fromUtf8(process.readAllStandardError());
    return ran;
}

QString readText(const QString &path)
{
    QFile file(path);
    // The content is taken as UTF-8, which the comparisons with Chinese text rely on. Callers
    // cannot tell a missing file from an empty one, so a check that something is absent needs a
    // check that something is present before it.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The value of one key of the desktop entry's main group.
QString entryValue(const QString &entry, const QString &key)
{
    // The key is escaped because "Name[zh_CN]" would otherwise be read as "Name" and one character
    // out of a set. The multiline option lets ^ and $ match at each line, and the "=" right after
    // the key keeps "Name" from matching the "Name[zh_CN]" line. The first matching line counts;
    // without one the result is empty.
    const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(QRegularExpression::escape(key)),
                                  QRegularExpression::MultilineOption);
    return line.match(entry).captured(1);
}

} // namespace

// `cmake --install` into a fresh prefix, then what a desktop and a terminal find there.
class InstallTest : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object and is deleted with it, so what one test writes here is
    // seen by the tests after it.
    QTemporaryDir prefix;

    QString installed(const QString &path) const { return prefix.filePath(path); }

private slots:
    void initTestCase()
    {
        QVERIFY(prefix.isValid());
        // Runs the install step on the finished build directory with the prefix overridden, so
        // nothing lands in the system's own directories. If this fails, Qt Test runs none of the
        // other tests, which would only report missing files.
        const Ran ran = run(QStringLiteral(QUILLMERE_CMAKE),
                            {QStringLiteral("--install"), QStringLiteral(QUILLMERE_BUILD_DIR),
                             QStringLiteral("--prefix"), prefix.path()});
        QVERIFY2(ran.exitCode == 0, qPrintable(ran.out + ran.err));
    }

    // Paths are relative to the prefix. The flag is compared in both directions: a program without
    // its execute permission fails, and so does a data file that has one.
    void files_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("executable");
        QTest::newRow("program") << "bin/quillmere" << true;
        QTest::newRow("batch command") << "bin/quillmere-batch" << true;
        QTest::newRow("desktop entry") << "share/applications/quillmere.desktop" << false;
        QTest::newRow("job file type") << "share/mime/packages/quillmere-job.xml" << false;
        QTest::newRow("icon") << "share/icons/hicolor/scalable/apps/quillmere.svg" << false;
        QTest::newRow("manual of the program") << "share/man/man1/quillmere.1.gz" << false;
        QTest::newRow("manual of the batch command") << "share/man/man1/quillmere-batch.1.gz" << false;
        QTest::newRow("metainfo") << "share/metainfo/com.dorvane.quillmere.metainfo.xml" << false;
        QTest::newRow("copyright") << "share/doc/quillmere/copyright" << false;
        QTest::newRow("changelog") << "share/doc/quillmere/changelog.gz" << false;
    }
    void files()
    {
        QFETCH(QString, path);
        QFETCH(bool, executable);
        const QFileInfo info(installed(path));
        // An empty file fails too, so a page or changelog that was created but never filled is
        // noticed.
        QVERIFY2(info.isFile() && info.size() > 0, qPrintable(info.filePath()));
        QCOMPARE(info.isExecutable(), executable);
    }

    void versions_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("program") << "quillmere";
        QTest::newRow("batch command") << "quillmere-batch";
    }
    void versions()
    {
        QFETCH(QString, program);
        const Ran ran = run(installed(QStringLiteral("bin/") + program), {QStringLiteral("--version")});
        QVERIFY2(ran.exitCode == 0, qPrintable(ran.err));
        // The whole output is compared, so an extra line or a missing line end fails. The version
        // macro has to be a string literal, because it is joined with its neighbours when
        // compiled.
        QCOMPARE(ran.out, program + QStringLiteral(" " QUILLMERE_VERSION "\n"));
    }

    // The entry validates, starts the installed program with the opened paths, shows the
    // installed icon and carries the Chinese texts beside the English ones.
    void desktopEntry()
    {
        const QString path = installed(QStringLiteral("share/applications/quillmere.desktop"));
        const Ran ran = run(QStringLiteral("desktop-file-validate"), {path});
        QVERIFY2(ran.exitCode == 0,
                 qPrintable(ran.out + ran.err + QStringLiteral("(desktop-file-utils installed?)")));
        // A second look at the validator's words, beside its exit code.
        QVERIFY2(!ran.out.contains(QLatin1String("error")), qPrintable(ran.out));

        const QString entry = readText(path);
        // Split at the spaces, the command must be exactly two words: the bare program name, which
        // is found through the search path, and %F, which a desktop replaces with the list of
        // opened files. An absolute path or one more option fails here.
        const QStringList exec = entryValue(entry, QStringLiteral("Exec")).split(QLatin1Char(' '));
        QCOMPARE(exec, (QStringList{QStringLiteral("quillmere"), QStringLiteral("%F")}));
        QVERIFY(QFileInfo(installed(QStringLiteral("bin/") + exec.constFirst())).isExecutable());
        const QString icon = entryValue(entry, QStringLiteral("Icon"));
        // The entry names its icon without directory or ending, as themes look it up: "quillmere"
        // has to lead to quillmere.svg in the scalable directory.
        QVERIFY(QFileInfo::exists(
            installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(icon))));
        for (const char *key : {"Name", "Comment", "GenericName"}) {
            QVERIFY2(!entryValue(entry, QLatin1String(key)).isEmpty(), key);
            // Looking for the word for "picture" shows more than that the key is there: an English
            // text left in the Chinese key, or one in the wrong encoding, fails.
            const QString chinese = entryValue(entry, QLatin1String(key) + QStringLiteral("[zh_CN]"));
            QVERIFY2(chinese.contains(QStringLiteral("图片")), key);
        }
        const QStringList categories = entryValue(entry, QStringLiteral("Categories"))
                                           .split(QLatin1Char(';'));
        QVERIFY(categories.contains(QStringLiteral("Graphics")));
        QVERIFY(categories.contains(QStringLiteral("Printing")));
        // These lists are split so that whole entries are compared; a search in the full line
        // would also accept a longer type that merely contains the wanted one. The closing ";"
        // only adds an empty last entry, which does no harm.
        const QStringList types = entryValue(entry, QStringLiteral("MimeType")).split(QLatin1Char(';'));
        // Workbooks open with it from a file manager too.
        for (const char *type :
             {"application/x-quillmere-job",
              "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
              "application/vnd.oasis.opendocument.spreadsheet", "application/vnd.ms-excel", "text/csv"})
            QVERIFY2(types.contains(QLatin1String(type)), type);
    }

    // The job files' type as file managers learn it: the MIME database made from what is
    // installed (as a package's trigger makes it) knows ".qmjob" as ours, without a complaint.
    void jobFileType()
    {
        // The tool writes its results into this same directory: one XML file for each type and the
        // globs2 list, both read below.
        const QString mime = installed(QStringLiteral("share/mime"));
        QProcessEnvironment searched; // the prefix where file managers look, as /usr is
        // The tool remarks on a directory that lies outside the search path, and the check for
        // empty error output below lets no remark through.
        searched.insert(QStringLiteral("XDG_DATA_DIRS"), installed(QStringLiteral("share")));
        const Ran ran = run(QStringLiteral("update-mime-database"), {mime}, searched);
        QVERIFY2(ran.exitCode == 0,
                 qPrintable(ran.out + ran.err + QStringLiteral("(shared-mime-info installed?)")));
        QVERIFY2(ran.err.isEmpty(), qPrintable(ran.err));
        const QString type = readText(mime + QStringLiteral("/application/x-quillmere-job.xml"));
        QVERIFY2(type.contains(QStringLiteral("Quillmere 打印作业")), qPrintable(type));
        QVERIFY(type.contains(QStringLiteral("<sub-class-of type=\"application/json\"/>")));
        // A line of globs2 is weight, type and pattern with colons between, and 50 is the weight
        // of a pattern that states none. Comparing whole lines makes sure that the pattern belongs
        // to this type and has no other weight.
        const QStringList globs = readText(mime + QStringLiteral("/globs2")).split(QLatin1Char('\n'));
        QVERIFY(globs.contains(QStringLiteral("50:application/x-quillmere-job:*.qmjob")));
    }

    void iconIsDrawable()
    {
        QImageReader reader(installed(QStringLiteral("share/icons/hicolor/scalable/apps/quillmere.svg")));
        // Set before read(), so that the drawing is rendered at this size rather than at its own.
        // Reading needs Qt's SVG image plugin; without it the image is null and the reader's error
        // says why.
        reader.setScaledSize(QSize(48, 48));
        const QImage icon = reader.read();
        QVERIFY2(!icon.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0); // drawn on a transparent ground
    }

    // Made from the command's own --help: its options and the Chinese name line, not garbled.
    void manualPage()
    {
        // With -c gzip writes the text to its output and leaves the installed file as it is.
        const Ran unpacked = run(QStringLiteral("gzip"),
                                 {QStringLiteral("-dc"),
                                  installed(QStringLiteral("share/man/man1/quillmere-batch.1.gz"))});
        QCOMPARE(unpacked.exitCode, 0);
        const QString page = unpacked.out;
        QVERIFY(page.contains(QLatin1String(".TH QUILLMERE-BATCH \"1\"")));
        QVERIFY(page.contains(QStringLiteral("quillmere-batch \\- 按图片清单把图片排版成页")));
        // The page is compared in its source form, where a hyphen to be shown as typed is written
        // "\-": the option --folder stands there as \-\-folder.
        for (const char *option :
             {"\\-\\-folder", "\\-\\-grid", "\\-\\-version", "\\-\\-job", "\\-\\-save\\-job"})
            QVERIFY2(page.contains(QLatin1String(option)), option);
    }

    // What software centres read: valid, and pointing at what is installed beside it and at the
    // README's screenshots (published under the same names).
    void metainfo()
    {
        const QString path = installed(QStringLiteral("share/metainfo/com.dorvane.quillmere.metainfo.xml"));
        // Without --no-net the tool would try to fetch the addresses in the file, and the test
        // would depend on a connection.
        const Ran ran = run(QStringLiteral("appstreamcli"),
                            {QStringLiteral("validate"), QStringLiteral("--no-net"), path});
        QVERIFY2(ran.exitCode == 0, qPrintable(ran.out + ran.err + QStringLiteral("(appstream installed?)")));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QStringList launchables, icons, screenshots, licences;
        // Elements are picked by name at any depth. readElementText() reads on to the element's
        // end, so the loop goes on behind it.
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("launchable"))
                launchables << xml.readElementText();
            else if (xml.name() == QLatin1String("icon"))
                icons << xml.readElementText();
            else if (xml.name() == QLatin1String("image"))
                screenshots << xml.readElementText();
            else if (xml.name() == QLatin1String("project_license"))
                licences << xml.readElementText();
        }
        // Has to come before the lists are looked at: malformed XML also ends the loop, and so
        // does a child element inside one of the texts, leaving lists that are merely incomplete.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(launchables.size(), 1);
        QVERIFY(
            QFileInfo::exists(installed(QStringLiteral("share/applications/") + launchables.constFirst())));
        QCOMPARE(icons.size(), 1);
        QVERIFY(QFileInfo::exists(
            installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(icons.constFirst()))));
        QCOMPARE(licences, QStringList{QStringLiteral("GPL-3.0-or-later")});
        QVERIFY(!screenshots.isEmpty());
        for (const QString &url : std::as_const(screenshots)) {
            QVERIFY2(url.startsWith(QLatin1String("https://")), qPrintable(url));
            // The part behind the last slash: "a/b/c.png" gives "c.png", which is then looked for
            // in the docs directory of the sources, not in the prefix.
            const QString name = url.section(QLatin1Char('/'), -1);
            QVERIFY2(QFileInfo::exists(QStringLiteral(QUILLMERE_SOURCE_DIR "/docs/") + name),
                     qPrintable(url));
        }
    }

    // Free software under the GPL, version 3 or later: the licence's text beside the sources, as
    // Debian ships it, and its SPDX name in the package's copyright file.
    void licence()
    {
        const QString text = readText(QStringLiteral(QUILLMERE_SOURCE_DIR "/LICENSE"));
        QVERIFY(text.contains(
            QLatin1String("GNU GENERAL PUBLIC LICENSE\n                       Version 3, 29 June 2007")));
        // Character for character, so a reformatted copy fails. The system has to supply the
        // second file; where it does not, readText() gives empty text and the test fails. The
        // title check above keeps two unreadable files from passing as equal.
        QCOMPARE(text, readText(QStringLiteral("/usr/share/common-licenses/GPL-3")));
        const QString copyright = readText(installed(QStringLiteral("share/doc/quillmere/copyright")));
        QVERIFY(copyright.contains(QLatin1String("SPDX-License-Identifier: GPL-3.0-or-later")));
        QVERIFY(copyright.contains(QLatin1String("License: GPL-3.0-or-later")));
        // Empty text would pass this, so it stands after the two checks that need content.
        QVERIFY(!copyright.contains(QLatin1String("reserved")));
    }
};

QUILLMERE_TEST(InstallTest)
#include "InstallTest.moc"
