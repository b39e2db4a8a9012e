#pragma once
#include "link/message_sink.h"

#include <QString>

#include <cstdio>
#include <functional>

// Where halyard-log's messages go. From a terminal or a script: lines "halyard-log: ..." on
// standard error, as ever. Started by the service manager, whose journal is then standard error
// ($JOURNAL_STREAM names it): journal entries with their priority, so errors show as errors
// (`journalctl -p err`, red in `systemctl status`) and nothing is written to a file.
class LoggerMessages : public IMessageSink {
public:
    // The journal's priorities (syslog's levels).
    static constexpr int kError = 3, kWarning = 4, kInfo = 6;

    // Writes one entry to the journal; below zero when it was not taken.
    using JournalWriter = std::function<int(int priority, const QString& text)>;
    // err: the standard error stream; journal: the journal (libsystemd's when none is given).
    explicit LoggerMessages(std::FILE* err = stderr, JournalWriter journal = {});

    bool ToJournal() const { return toJournal_; }
    void Say(int priority, const QString& text);
    void Error(const QString& text) { Say(kError, text); }
    void Info(const QString& text) { Say(kInfo, text); }
    // The window's boxes as one line each: "Caption: text".
    void Show(const QString& caption, const QString& text, Icon icon) override;

    // The priority of a box: its icon, but the log's problems end the run and are errors,
    // whatever box the window shows them in.
    static int PriorityOf(const QString& text, Icon icon);
    // Whether fd is the stream the service manager connected to the journal.
    static bool IsJournalStream(int fd);

private:
    std::FILE* err_;
    JournalWriter journal_;
    bool toJournal_ = false;
};
