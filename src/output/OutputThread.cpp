#include "output/OutputThread.h"

#include <QThreadPool>

QThreadPool &outputThread()
{
    static QThreadPool pool;
    static const bool one = [] {
        pool.setMaxThreadCount(1);
        return true;
    }();
    (void)one;
    return pool;
}
