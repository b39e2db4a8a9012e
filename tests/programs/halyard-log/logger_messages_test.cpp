// halyard-log's messages: on standard error as ever, or, when standard error is the journal's
// stream, journal entries with their priority, errors as errors; a journal that refuses an
// entry leaves it on standard error.
#include "programs/halyard-log/logger_messages.h"

#include "rows/log_file.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include <sys/stat.h>

namespace {

using Icon = IMessageSink::Icon;

// A file standing for standard error, and $JOURNAL_STREAM naming it (or something else).
struct StreamUnderTest {
    // std::tmpfile gives an anonymous file that is removed when closed; it takes the place of
    // standard error, and its device and inode are what $JOURNAL_STREAM is made to name.
    std::FILE* File = std::tmpfile();
    // The environment is shared by the whole process, so each instance unsets $JOURNAL_STREAM on
    // the way out and the next case or test starts without it.
    ~StreamUnderTest()
    {
        qunsetenv("JOURNAL_STREAM");
        std::fclose(File);
    }
    // With it true the variable holds this file's "device:inode"; with it false the inode is one
    // higher, so the variable names another stream on the same device, e.g. 2049:17 becomes
    // "2049:18".
    void NameAsJournal(bool it)
    {
        struct stat st {};
        ::fstat(::fileno(File), &st);
        qputenv("JOURNAL_STREAM", QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino) + (it ? 0 : 1)));
    }
    QByteArray Written()
    {
        // The flush is needed before rewinding, or text still held in the stdio buffer would be
        // missed; the loop then reads from the start to the end in 512-byte pieces.
        std::fflush(File);
        std::rewind(File);
        QByteArray all;
        char buffer[512];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, File)) > 0)
            all.append(buffer, qsizetype(n));
        return all;
    }
};

// One call of the journal callback, kept as it was passed, so the order and priorities can be
// checked afterwards.
struct Entry {
    int Priority;
    QString Text;
};

TEST(LoggerMessages, EachMessageHasThePriorityOfWhatItSays)
{
    const struct {
        const char* Text;
        Icon Shown;
        int Priority;
    } cases[] = {
        // The log's problems end the run, whatever box the window shows them in.
        {"Problem with log file!\n/data/run.LOG: No space left on device", Icon::Information, LoggerMessages::kError},
        {kLogFileFull, Icon::Information, LoggerMessages::kError},
        {"COM2: device lost", Icon::Warning, LoggerMessages::kWarning},
        {"COM2: device back, logging again", Icon::Information, LoggerMessages::kInfo},
        {"anything", Icon::Error, LoggerMessages::kError},
        {"anything", Icon::None, LoggerMessages::kInfo},
    };
    // On a failure the case's text is printed, which is what tells the two "anything" cases apart
    // from the others.
    for (const auto& c : cases)
        EXPECT_EQ(LoggerMessages::PriorityOf(QString::fromLatin1(c.Text), c.Shown), c.Priority) << c.Text;
}

TEST(LoggerMessages, TheJournalOnlyWhenStandardErrorIsItsStream)
{
    // A fresh stream per pass, so the first pass's environment is gone (by the destructor) before
    // the second sets its own.
    for (const bool journalStream : {true, false}) {
        SCOPED_TRACE(journalStream ? "standard error is the journal" : "JOURNAL_STREAM names another stream");
        StreamUnderTest err;
        // The variable is set before the LoggerMessages is built, so it is in place whenever the
        // object reads it.
        err.NameAsJournal(journalStream);
        std::vector<Entry> journal;
        LoggerMessages messages(err.File, [&](int priority, const QString& text) {
            journal.push_back({priority, text});
            // Returning 0 stands for an accepted entry; the last test returns a negative errno to
            // refuse.
            return 0;
        });
        EXPECT_EQ(messages.ToJournal(), journalStream);
        messages.Show(QStringLiteral("Warning"), QStringLiteral("COM2: device lost"), Icon::Warning);
        messages.Show(QStringLiteral("Information"), QStringLiteral("Problem with log file!\n/d/run.LOG: No space left on device"),
                      Icon::Information);
        messages.Info(QStringLiteral("120 rows logged, 0 time-outs"));
        if (journalStream) {
            ASSERT_EQ(journal.size(), 3u);
            EXPECT_EQ(journal[0].Priority, LoggerMessages::kWarning);
            EXPECT_EQ(journal[0].Text, QStringLiteral("Warning: COM2: device lost"));
            EXPECT_EQ(journal[1].Priority, LoggerMessages::kError);
            // Journal entries are the caption, ": " and the text, with the text's line break
            // turned into a space.
            EXPECT_EQ(journal[1].Text, QStringLiteral("Information: Problem with log file! /d/run.LOG: No space left on device"));
            EXPECT_EQ(journal[2].Priority, LoggerMessages::kInfo);
            // An accepted entry leaves nothing on standard error.
            EXPECT_EQ(err.Written(), QByteArray());
        } else {
            EXPECT_TRUE(journal.empty());
            // On standard error each message is a line starting "halyard-log: "; Info has no
            // caption, so its text follows the prefix directly.
            EXPECT_EQ(err.Written().toStdString(),
                      "halyard-log: Warning: COM2: device lost\n"
                      "halyard-log: Information: Problem with log file! /d/run.LOG: No space left on device\n"
                      "halyard-log: 120 rows logged, 0 time-outs\n");
        }
    }
    // Without $JOURNAL_STREAM: standard error.
    StreamUnderTest err;
    // Both streams of the loop are destroyed by now, so $JOURNAL_STREAM is not set at all here.
    EXPECT_FALSE(LoggerMessages(err.File, [](int, const QString&) { return 0; }).ToJournal());
}

TEST(LoggerMessages, AJournalThatRefusesLeavesTheMessageOnStandardError)
{
    StreamUnderTest err;
    err.NameAsJournal(true);
    int tries = 0;
    // Counts the calls; -ENOENT makes the journal refuse every entry.
    LoggerMessages messages(err.File, [&](int, const QString&) {
        ++tries;
        return -ENOENT;
    });
    ASSERT_TRUE(messages.ToJournal());
    messages.Error(QStringLiteral("COM1: cannot open the port: COM1: no such device"));
    messages.Info(QStringLiteral("0 rows logged, 0 time-outs"));
    // After the one refusal, the Info message goes straight to standard error without trying the
    // journal again.
    EXPECT_EQ(tries, 1) << "not asked again once it refused";
    EXPECT_EQ(err.Written().toStdString(),
              "halyard-log: COM1: cannot open the port: COM1: no such device\nhalyard-log: 0 rows logged, 0 time-outs\n");
}

} // namespace
