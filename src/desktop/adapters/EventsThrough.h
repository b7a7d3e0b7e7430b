#pragma once

#include <QFuture>

// Lets the windows' pending events through, at the points where long work pauses for them: after
// every card of a run or a full-page preview, every folder of a search, between jobs.
//
// A screen reader reads through a conversation of requests over the accessibility bus, each sent
// once the one before has been answered. Letting the pending events through answers only the one
// waiting, so a read would take a page per request; while a reader keeps asking, every request
// of its conversation is answered here (for at most half a second, so that the work goes on).
void letEventsThrough();

// Waits for a reading on a worker (a picture the run draws next) with the windows answering
// meanwhile, as long as it takes: every event, a screen reader's whole conversation included, is
// served while it waits. Returns once the reading has finished, also when the program is ending.
void waitWithEventsThrough(QFuture<void> reading);
