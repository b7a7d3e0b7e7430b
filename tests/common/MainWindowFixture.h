#pragma once

#include "common/ControlTable.h"
#include "common/ScriptedFontChooser.h"
#include "common/ScriptedPrompter.h"
#include "core/AppState.h"
#include "desktop/MainWindow.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

// The main window as the desktop tests start it: over a program state of its own, its questions
// answered from the scripted prompter and its font choices from the scripted font chooser, with a
// temporary folder for what a test writes. A test class derives from it beside QObject.
struct MainWindowFixture {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    ScriptedFontChooser fonts;
    std::unique_ptr<AppState> state;
    std::unique_ptr<MainWindow> window; // last: it goes before what it was handed

    // The program as at start-up: the window of the last start closed, a new state (which
    // `prepare` sets up, when given), an empty script and a new main window, not yet shown.
    void startProgram(const std::function<void(AppState &)> &prepare = {})
    {
        window.reset();
        state = std::make_unique<AppState>();
        prompter = ScriptedPrompter{};
        if (prepare)
            prepare(*state);
        window = std::make_unique<MainWindow>(*state, &prompter, &fonts);
    }

    // The window shown; whether the window system has exposed it, for the caller's QVERIFY.
    [[nodiscard]] bool showWindow()
    {
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }

    // The window closed, then its state.
    void endProgram()
    {
        window.reset();
        state.reset();
    }

    template <typename W>
    W *control(const char16_t *name) const
    {
        return namedControl<W>(window.get(), name);
    }
};
