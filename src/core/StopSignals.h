#pragma once

// The signals that ask the program to end: Ctrl+C (SIGINT), a kill (SIGTERM) and the session
// ending (SIGHUP). Caught instead of ending the process on the spot, so that a run ends at its
// next page as closing the program does: no spool, no partial file and no half-sent job is left
// behind.
namespace StopSignals {

// Catches the three signals from now on.
void install();

// The signal that arrived first, 0 while none has.
int received();

// Becomes readable when a signal arrives, for an event loop to notice it.
int descriptor();

} // namespace StopSignals
