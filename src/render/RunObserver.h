#pragma once

#include <QFuture>
#include <QString>
#include <QThread>

#include <functional>

// What an output run tells the one who started it, and where it lets the windows breathe.
// The desktop program shows the progress window and lets events through; the batch command
// writes progress to standard error; tests count.
class RunObserver {
public:
    virtual ~RunObserver() = default;

    virtual void runStarted(int cards) { (void)cards; }
    virtual void cardDrawn(int cardsDrawn) { (void)cardsDrawn; }
    // Is asked after every card, once it has been reported. Returning false stops the run there, in
    // the middle of its page: the page stays on the surface as drawn so far, without its footer,
    // and is not ended (the preview's "隐藏" shows what it has).
    virtual bool continueAfterCard(int cardsDrawn)
    {
        (void)cardsDrawn;
        return true;
    }
    // Is told after every page. Returning false ends the run at once (the program is quitting).
    virtual bool pageFinished(int page)
    {
        (void)page;
        return true;
    }
    virtual void runEnded() {}
    // Waits while the run's work goes on on a worker (a picture still being read, a page being
    // written); the window may answer meanwhile. Returns when the work has finished.
    virtual void waitFor(QFuture<void> work) { work.waitForFinished(); }
};

// Gives the waiting of a run's picture supply (CardPictureSource::setWaiting) through its
// observer; none without one, when the thread waits.
inline std::function<void(const QFuture<void> &)> waitingOf(RunObserver *observer)
{
    if (!observer)
        return {};
    return [observer](const QFuture<void> &work) { observer->waitFor(work); };
}

// What a printer run tells beyond the progress of every run: the name of its document, whether
// the user cancelled it (asked after every page and while it is sent), and the time it spends
// waiting for a printer whose queue is full. The run itself decides when to try again and when
// to give up; the observer only lets the time pass.
class PrintRunObserver : public RunObserver {
public:
    virtual void documentStarted(const QString &name) { (void)name; }
    // Tells whether the user cancelled the document, or the program is ending: then nothing more
    // is sent, and a job that was being sent is cancelled at the printer.
    virtual bool cancelRequested() { return false; }
    // Is told that the printer's queue takes no more jobs for now (the reason in Chinese), once
    // each time the run starts to wait.
    virtual void waitingForPrinter(const QString &reason) { (void)reason; }
    // Lets about `milliseconds` pass while the run waits, answering the user meanwhile; may end
    // early when the document is cancelled.
    virtual void pause(int milliseconds) { QThread::msleep(ulong(milliseconds)); }
    // Tells how long a full queue is waited for before the document is given up, in seconds; 0
    // waits as long as it takes (the user can cancel).
    virtual int queueWaitLimit() const { return 0; }
};
