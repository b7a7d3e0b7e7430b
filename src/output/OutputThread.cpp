/*
 * Runs a piece of work on a pool of one thread while the caller blocks until it is done.
 */
#include "output/OutputThread.h"

#include "render/RunObserver.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

struct OneThread : QThreadPool {
    OneThread() { setMaxThreadCount(1); }
};

} // namespace

QThreadPool &outputThread()
{
    static OneThread pool;
    return pool;
}

void onOutputThread(RunObserver *observer, const std::function<void()> &work)
{
    QFuture<void> working = QtConcurrent::run(&outputThread(), work);
    if (observer)
        observer->waitFor(working);
    // Also covers a call without an observer, so the work may refer to the caller's locals.
    working.waitForFinished();
}
