#pragma once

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
