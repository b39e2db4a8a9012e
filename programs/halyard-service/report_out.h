#pragma once
// Where a run reports to (standard output or error), for a reader that may go away: a
// pipeline's `head`, a supervisor that stopped reading. The first write that fails ends the
// reporting on that stream and nothing else; the run goes on, and the exit status says that
// output was lost.
#include <QByteArray>

#include <cstdio>

class ReportOut {
public:
    explicit ReportOut(std::FILE* file) : file_(file) {}

    // Writes and flushes at once, so a supervising script sees each line as it happens.
    void Write(const QByteArray& bytes);
    // False once a write failed (a closed pipe, a full disk).
    bool Lost() const { return lost_; }

    // Writes to a closed pipe fail with EPIPE instead of ending the program; called once at start.
    static void IgnoreBrokenPipes();

private:
    std::FILE* file_;
    bool lost_ = false;
};
