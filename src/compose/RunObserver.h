#pragma once

#include <QString>
#include <QThread>

// What an output run tells the one who started it, and where it lets the windows breathe.
// The desktop program shows the progress window and lets events through; the batch command
// writes progress to standard error; tests count.
class RunObserver {
public:
    virtual ~RunObserver() = default;

    virtual void runStarted(int cards) { (void)cards; }
    virtual void cardDrawn(int cardsDrawn) { (void)cardsDrawn; }
    // After every card, once it has been reported. Returning false stops the run there, in the
    // middle of its page: the page stays on the surface as drawn so far, without its footer, and
    // is not ended (the preview's "隐藏" shows what it has).
    virtual bool continueAfterCard(int cardsDrawn) { (void)cardsDrawn; return true; }
    // After every page. Returning false ends the run at once (the program is quitting).
    virtual bool pageFinished(int page) { (void)page; return true; }
    virtual void runEnded() {}
};

// What a printer run tells beyond the progress of every run: the name of its document, whether
// the user cancelled it (asked after every page and while it is sent), and the moments it waits
// for a printer whose queue is full.
class PrintRunObserver : public RunObserver {
public:
    virtual void documentStarted(const QString &name) { (void)name; }
    // The user cancelled the document, or the program is ending: nothing more is sent, and a job
    // that was being sent is cancelled at the printer.
    virtual bool cancelRequested() { return false; }
    // The printer's queue takes no more jobs for now (the reason in Chinese). Waits about a
    // second, answering the user meanwhile; false gives up sending.
    virtual bool waitForPrinter(const QString &reason)
    {
        (void)reason;
        QThread::sleep(1);
        return !cancelRequested();
    }
};
