/*
 * Turns the first stop signal into a flag and a byte in a non-blocking pipe, which install() makes
 * before setting the handlers because caught() writes to it.
 */
#include "core/StopSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t first = 0;
int pipeEnds[2] = {-1, -1};

void caught(int signal)
{
    // _exit() may be called in a signal handler; exit() may not, as it runs cleanup code.
    if (first != 0)
        ::_exit(StopSignals::exitCode(signal)); // asked twice: now, whatever is under way
    first = signal;
    if (pipeEnds[1] >= 0) {
        // The handler may interrupt code about to look at errno, so write() must leave no trace
        // there.
        const int saved = errno;
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(pipeEnds[1], &byte, 1); // full: already told
        errno = saved;
    }
}

} // namespace

namespace StopSignals {

bool install()
{
    if (pipeEnds[0] < 0 && ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return false;
    }
    struct sigaction action = {};
    action.sa_handler = caught;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    return true;
}

int received()
{
    return first;
}

int descriptor()
{
    return pipeEnds[0];
}

} // namespace StopSignals
