#pragma once

#include <QProcess>
#include <QProcessEnvironment>

// A program run under strace, or where no /proc is mounted, cannot have its leaks looked for in a
// sanitizer build: LeakSanitizer stops the program's threads as a tracer does, and reads /proc.
// Its other checks stay on.
inline void leaveLeaksUnchecked(QProcess &process)
{
    QProcessEnvironment environment = process.processEnvironment();
    if (environment.isEmpty())
        environment = QProcessEnvironment::systemEnvironment();
    const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       options.isEmpty() ? QStringLiteral("detect_leaks=0")
                                         : options + QStringLiteral(":detect_leaks=0"));
    process.setProcessEnvironment(environment);
}

// Whether this is a sanitizer build. Its programs read their options and look for leaks through
// /proc, so a run without /proc cannot be made there at all: those runs are the ordinary build's.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitizerBuild = true;
#else
constexpr bool sanitizerBuild = false;
#endif
