#pragma once

#include "core/CardTemplate.h"
#include "core/PrintJob.h"
#include "core/PrintSettings.h"

// The process-wide state. main() creates the one instance before the main window and hands it by
// reference to whoever needs it; there are no other mutable globals.
struct AppState {
    PrintSettings settings;    // the live settings record
    PrintJob currentJob;       // the job handed over last; empty at start
    CardTemplate cardTemplate; // the settings window's current card template

    bool searching = false;     // a folder search runs
    bool stopRequested = false; // the search's "停止" was pressed
    bool busy = false;          // an output run or a folder search is under way
    bool quitting = false;      // the program is ending; long loops return at once
};

// Holds the busy flag up while a search, a drop or an output run works, and sets it back whichever
// way the work ends.
class BusyScope {
public:
    explicit BusyScope(AppState &state)
        : m_state(state)
    {
        m_state.busy = true;
    }
    ~BusyScope() { m_state.busy = false; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    AppState &m_state;
};
