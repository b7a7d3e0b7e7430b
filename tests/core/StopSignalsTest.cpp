#include "core/StopSignals.h"

#include "common/TestRegistry.h"

#include <QScopeGuard>
#include <QTest>

#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

// The signals that end a run. (A second signal ends the process: the batch command's tests see
// that from outside.)
class StopSignalsTest : public QObject {
    Q_OBJECT
private slots:
    // Without the descriptor a window would notice them by, the signals are left alone: they end
    // the process as they would without us, rather than being noted where nobody looks. Then,
    // with it, the first is noted and the descriptor becomes readable.
    void caughtOnlyWithTheirDescriptor()
    {
        struct sigaction earlier[3]{};
        const int stopping[3] = {SIGINT, SIGTERM, SIGHUP};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(::sigaction(stopping[i], nullptr, &earlier[i]), 0);
        rlimit before;
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &before), 0);
        const int lowestFree = ::dup(0);
        QVERIFY(lowestFree >= 0);
        ::close(lowestFree);
        rlimit none = before;
        none.rlim_cur = rlim_t(lowestFree); // no descriptor can be made now
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &none), 0);
        const bool installed = StopSignals::install();
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &before), 0);
        QVERIFY(!installed);
        for (int i = 0; i < 3; ++i) { // as they were (the test framework's own, here)
            struct sigaction current {};
            QCOMPARE(::sigaction(stopping[i], nullptr, &current), 0);
            QVERIFY(current.sa_handler == earlier[i].sa_handler);
        }

        QVERIFY(StopSignals::install());
        QCOMPARE(StopSignals::received(), 0);
        QCOMPARE(::raise(SIGHUP), 0);
        QCOMPARE(StopSignals::received(), SIGHUP);
        pollfd readable{StopSignals::descriptor(), POLLIN, 0};
        QCOMPARE(::poll(&readable, 1, 1000), 1);
        QCOMPARE(StopSignals::exitCode(SIGHUP), 129);
    }
};

QUILLMERE_TEST(StopSignalsTest)
#include "StopSignalsTest.moc"
