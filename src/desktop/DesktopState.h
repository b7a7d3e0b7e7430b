#pragma once

// What only the windows keep track of, beside the process-wide AppState that the engine reads
// too. The main window owns the one instance and hands it to the windows that need it.
struct DesktopState {
    // The settings window's choices stand: it was confirmed with "准备打印", a full-page preview
    // read them back, or a job file brought them. Until then the window opens with its initial
    // values, a job file is saved with them, and "准备打印" lays out the default card.
    bool templateApplied = false;
    // A preview is being drawn on the settings window, which puts the record back when it ends:
    // meanwhile the window's buttons, fonts and closing wait.
    bool previewRunning = false;
    // The progress window's "隐藏" was pressed: a preview stops after its card.
    bool previewStopRequested = false;
};
