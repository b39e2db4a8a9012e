#pragma once
// Signals the program a QProcess runs, and only that program. A QProcess whose program has ended
// gives 0 as its process id, and kill(0, ...) signals every process of the caller's group: the
// test program, ctest and whatever else the run started. So an id that is not above 0, or a
// program no longer running, is refused and reported as the test's failure.
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <signal.h>
#include <sys/types.h>

inline ::testing::AssertionResult SignalProgram(const QProcess& process, int signal)
{
    const qint64 pid = process.processId();
    if (pid <= 0 || process.state() != QProcess::Running)
        return ::testing::AssertionFailure() << "no running program to signal (process id " << pid << ")";
    if (::kill(pid_t(pid), signal) != 0)
        return ::testing::AssertionFailure() << "cannot signal process " << pid << ": " << std::strerror(errno);
    return ::testing::AssertionSuccess();
}
