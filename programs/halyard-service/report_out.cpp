/*
 * Each Write goes out and is flushed at once; the first failed write or flush marks the stream
 * lost for good, and empty chunks write nothing.
 */
#include "programs/halyard-service/report_out.h"

#include <csignal>

void ReportOut::Write(const QByteArray& bytes)
{
    if (lost_ || bytes.isEmpty())
        return;
    const size_t n = size_t(bytes.size());
    if (std::fwrite(bytes.constData(), 1, n, file_) != n || std::fflush(file_) != 0) {
        lost_ = true;
        std::clearerr(file_);
    }
}

void ReportOut::IgnoreBrokenPipes()
{
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}
