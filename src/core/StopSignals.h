#pragma once

// The signals that ask the program to end: Ctrl+C (SIGINT), a kill (SIGTERM) and the session
// ending (SIGHUP). They are caught instead of ending the process on the spot, so that a run ends at
// its next page as closing the program does: no spool, no partial file and no half-sent job is left
// behind.
namespace StopSignals {

// Catches the three signals from now on: the first is noted (received(), and the descriptor
// becomes readable); a second ends the process at once, for the one who has to press Ctrl+C again
// because the program did not end soon enough. False, and nothing caught, when the descriptor
// could not be made: a signal then ends the process as it would without us, rather than being
// noted where nobody looks.
bool install();

// Gives the signal that arrived first, 0 while none has.
int received();

// Gives the exit code of a program ended by that signal, as a shell reports it: 128 + its number.
inline int exitCode(int signal)
{
    return 128 + signal;
}

// Gives a descriptor that becomes readable when a signal arrives, for an event loop to notice it.
int descriptor();

} // namespace StopSignals
