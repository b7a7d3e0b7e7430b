#pragma once

#include <functional>

class QThreadPool;
class RunObserver;

// Gives the thread the output runs write on while their own thread waits with the run's observer
// (a page encoded into its file, a PDF document copied with its text layer): one thread of its
// own, neither the decoders' pool, whose pictures the next pages need, nor Qt's global pool, which
// painting waits for (on one core it would wait for the whole write).
QThreadPool &outputThread();

// Carries out `work` on that thread, this one waiting with `observer` (when there is one), so that
// a window goes on answering; returns when the work is done.
void onOutputThread(RunObserver *observer, const std::function<void()> &work);
