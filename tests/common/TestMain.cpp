// The main of every test program: one application for all test classes of the folder.
// "-class Name" runs one class; every other argument goes to Qt Test.
#include "TestRegistry.h"
#include "core/FontSubstitutions.h"

#include <QTest>

#ifdef QUILLMERE_TEST_WIDGETS
#include "desktop/widgets/WindowLook.h"

#include <QApplication>
#else
#include <QGuiApplication>
#endif

#include <cstring>

std::vector<std::pair<const char *, TestRegistry::Factory>> &TestRegistry::all()
{
    static std::vector<std::pair<const char *, Factory>> tests;
    return tests;
}

bool TestRegistry::add(const char *name, Factory factory)
{
    all().emplace_back(name, std::move(factory));
    return true;
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Tests see only the private test printer that ./test starts (QUILLMERE_TEST_PRINTER names
    // its queue), never the printers of the machine: without it, a CUPS server that is not there.
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER"))
        qputenv("CUPS_SERVER", "/nonexistent/quillmere-no-printer.sock");
#ifdef QUILLMERE_TEST_WIDGETS
#ifdef QUILLMERE_TEST_WIDGETS
    QApplication app(argc, argv);
    installFontSubstitutions();
    applyWindowLook(app);
#else
    QGuiApplication app(argc, argv); // the engine needs no widgets
    installFontSubstitutions();
#endif
#else
    QGuiApplication app(argc, argv); // the engine needs no widgets
    installFontSubstitutions();
#endif

    const char *only = nullptr;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "-class") == 0 && i + 1 < argc)
            only = argv[++i];
        else
            args.push_back(argv[i]);
    }

    int failures = 0;
    for (auto &[name, make] : TestRegistry::all()) {
        if (only && std::strcmp(only, name) != 0)
            continue;
        std::unique_ptr<QObject> test = make();
        failures += QTest::qExec(test.get(), int(args.size()), args.data());
    }
    return failures == 0 ? 0 : 1;
}
