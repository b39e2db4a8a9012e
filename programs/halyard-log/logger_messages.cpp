/*
 * Sends halyard-log's messages either to the systemd journal with a syslog priority, or to
 * standard error as "halyard-log: ..." lines. The constructor decides once by matching the error
 * stream against JOURNAL_STREAM. Say tries the journal writer and, at its first failure, turns to
 * standard error for the rest of the run. Show makes a window box into one line, and PriorityOf
 * picks that line's priority.
 */
#include "programs/halyard-log/logger_messages.h"

#include "rows/log_file.h"

#include <QByteArray>
#include <QList>

#include <sys/stat.h>
#include <syslog.h>

#include <systemd/sd-journal.h>

// The class's priority numbers are passed to the journal unchanged, so they must equal syslog's
// levels.
static_assert(LoggerMessages::kError == LOG_ERR && LoggerMessages::kWarning == LOG_WARNING && LoggerMessages::kInfo == LOG_INFO);

namespace {

int SendToJournal(int priority, const QString& text)
{
    return sd_journal_send("MESSAGE=%s", text.toUtf8().constData(), "PRIORITY=%i", priority, "SYSLOG_IDENTIFIER=halyard-log",
                           nullptr);
}

} // namespace

LoggerMessages::LoggerMessages(std::FILE* err, JournalWriter journal)
    : err_(err)
    , journal_(journal ? std::move(journal) : JournalWriter(SendToJournal))
    , toJournal_(err && IsJournalStream(::fileno(err)))
{
}

bool LoggerMessages::IsJournalStream(int fd)
{
    // "DEVICE:INODE" of the stream the manager set up; it stays in the environment of whatever
    // the service starts, so it counts only while this descriptor is still that stream.
    const QList<QByteArray> parts = qgetenv("JOURNAL_STREAM").split(':');
    if (parts.size() != 2)
        return false;
    bool devOk = false, inoOk = false;
    const qulonglong dev = parts[0].toULongLong(&devOk), ino = parts[1].toULongLong(&inoOk);
    struct stat st {};
    // Both numbers must parse and both must match the descriptor; a failed fstat counts as not the
    // journal.
    return devOk && inoOk && ::fstat(fd, &st) == 0 && qulonglong(st.st_dev) == dev && qulonglong(st.st_ino) == ino;
}

void LoggerMessages::Say(int priority, const QString& text)
{
    if (toJournal_) {
        if (journal_(priority, text) >= 0)
            return;
        // The journal is gone (or refuses): standard error still reaches someone.
        toJournal_ = false;
    }
    if (err_) {
        std::fprintf(err_, "halyard-log: %s\n", text.toLocal8Bit().constData());
        std::fflush(err_);
    }
}

void LoggerMessages::Show(const QString& caption, const QString& text, Icon icon)
{
    Say(PriorityOf(text, icon), caption + QStringLiteral(": ") + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

int LoggerMessages::PriorityOf(const QString& text, Icon icon)
{
    if (text.startsWith(QLatin1String(kLogFileProblem)) || text == QLatin1String(kLogFileFull))
        return kError;
    switch (icon) {
    case Icon::Error:
        return kError;
    case Icon::Warning:
        return kWarning;
    default:
        return kInfo;
    }
}
