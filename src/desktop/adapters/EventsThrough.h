#pragma once

// Lets the windows' pending events through, at the points where long work pauses for them: after
// every page of a run, every card of a full-page preview, every folder of a search, between jobs.
//
// A screen reader reads through a conversation of requests over the accessibility bus, each sent
// once the one before has been answered. Letting the pending events through answers only the one
// waiting, so a read would take a page per request; while a reader keeps asking, every request
// of its conversation is answered here (for at most half a second, so that the work goes on).
void letEventsThrough();
