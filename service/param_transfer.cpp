/*
 * Runs upload and download as a numbered state machine over the benches in turn: states 1 to 5
 * upload, 6 to 13 download, 14 closes one bench and moves to the next, and 0 is idle. Every event
 * (reply, refusal, time-out, tick, cancel) ends in Step, which dispatches on TransferState. A
 * state that sends a request returns without arming the timer and waits for the bench; the other
 * states arm it, so the next state runs on the following tick. Refusals and time-outs only set
 * flags (RepeatRequest, SkipParam, TransferError), which the waiting state then reads.
 */
#include "service/param_transfer.h"

#include <QDir>
#include <QStringList>

#include <cstdarg>
#include <cstdio>

#include "link/command_slot.h"
#include "link/paths.h"

namespace {

// Two uppercase hex digits, zero-padded: 0x5 gives "05".
QString HexTwo(uint8_t b) { return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper(); }

} // namespace

// Destroyed mid-run, a partly written upload is dropped while the trace written so far is kept.
ParamTransfer::~ParamTransfer()
{
    paramFile_.close();
    outFile_.Discard();
    traceFile_.Commit();
}

// Clears every flag and counter of an earlier run; TransferBench 0 makes each run begin at the
// first bench, with unticked benches passed over in state 1 or 6.
void ParamTransfer::Start(bool download)
{
    TransferError = TransferAbort = SkipParam = RepeatRequest = false;
    ErrorText.clear();
    TransferRetries = 0;
    TransferBench = 0;
    FileErrorReason.clear();
    ListEnd.fill(-1);
    Download = download;
    view_.ShowParameter(QString());
    startSeconds_ = view_.NowSeconds();
    if (download) {
        TransferState = 6;
        view_.ShowProcessState(QStringLiteral("Download in progress"));
    } else {
        TransferState = 1;
        view_.ShowProcessState(QStringLiteral("Upload in progress"));
        // ParamIndex is set again to FirstParam when each upload bench opens its file.
        ParamIndex = 0;
    }
    view_.SetStartEnabled(false);
    // The first state runs at once, not on a tick.
    Step(nullptr);
}

void ParamTransfer::Cancel()
{
    // Only sets the flag: Step turns it into state 14, whose end of bench closes the files, drops
    // a partial upload and reports the abort.
    TransferAbort = true;
    Step(nullptr);
}

void ParamTransfer::Refusal(uint8_t code, uint8_t reason)
{
    // A refused load (0x55) with reason 2 or 4 makes state 3 move to the next number; it is not
    // counted as a retry.
    if (code == 0x55 && (reason == 2 || reason == 4)) {
        SkipParam = true;
    } else if (!Download && reason == kInvalidParameterNumber && uploaded_ > 0 && TransferState >= 2 &&
               TransferState <= 5) {
        // The bench's list ends before the last number asked for (several benches share one
        // "Last Parameter"): its upload is complete, and the run goes on with the next bench.
        ListEnd[size_t(TransferBench)] = lastUploaded_;
        Trace("CalLoadState = eLoadParamU, list ends at %d, Time = %10d \n", lastUploaded_, Elapsed());
        // Neither error nor abort is set, so state 14 ends this bench as a success and its file is
        // committed. This applies only to an upload with at least one entry already written.
        TransferState = 14;
    } else if (++TransferRetries > kMaxRetries) {
        TransferError = true;
        ErrorText = QStringLiteral(" Nak command $ ") + HexTwo(code) + QLatin1Char(' ') + HexTwo(reason);
    } else {
        RepeatRequest = true;
    }
    Step(nullptr);
}

void ParamTransfer::Timeout(uint8_t code)
{
    // Refusals and time-outs of one request share TransferRetries, so together they allow ten
    // repeats.
    if (++TransferRetries > kMaxRetries) {
        TransferError = true;
        Trace("Timeout error \n");
        ErrorText = QStringLiteral(" Timeout command $ ") + HexTwo(code);
    } else {
        RepeatRequest = true;
        Trace("Timeout, repeat command Time = %10d \n", Elapsed());
    }
    Step(nullptr);
}

// Arms the view's timer so the next state runs on the next tick.
void ParamTransfer::Tick() { view_.StartTimer(TimerMs); }

void ParamTransfer::Fail(const QString& text)
{
    TransferError = true;
    ErrorText = text;
}

void ParamTransfer::FileFault(const QString& text, const WholeFile& file)
{
    // The system's reason is kept only when no failure came before. A later fault, such as the
    // trace failing to commit after an upload error, leaves the first reason in place.
    if (!TransferError)
        FileErrorReason = file.Error();
    Fail(text);
}

void ParamTransfer::Step(const RxFrame* reply)
{
    // Stopping the timer first lets exactly one event drive each state.
    view_.StopTimer();
    // An error or abort, in any state, leads to the end of the bench.
    if (TransferError || TransferAbort)
        TransferState = 14;
    // Once the fourth bench has ended, any further event only enables Start again.
    if (TransferBench >= 4) {
        TransferState = 0;
        view_.SetStartEnabled(true);
        return;
    }
    // State 0 with no error or abort pending does nothing.
    if (TransferState == 0)
        return;
    if (TransferState == 14)
        EndOfBench();
    else if (TransferState <= 5)
        StepUpload(reply);
    else
        StepDownload(reply);
}

void ParamTransfer::StepUpload(const RxFrame* reply)
{
    const int k = TransferBench;
    switch (TransferState) {
    case 1:
        // An unticked bench goes straight to state 14, which counts it as done.
        if (!BenchFlags[size_t(k)]) {
            TransferState = 14;
        } else {
            const QString path = Paths::DriveCPath(ParamFileNames[size_t(k)]);
            // An existing file is replaced only when the view agrees; declining aborts the whole
            // run, not only this bench.
            if (!path.isEmpty() && QFile::exists(path) && !view_.AskOverwrite()) {
                TransferAbort = true;
            } else {
                if (path.isEmpty() || !outFile_.Open(path)) {
                    FileFault(QStringLiteral(" File Error "), outFile_);
                } else if (!OpenTrace()) {
                    FileFault(QStringLiteral(" Try File Error "), traceFile_);
                } else {
                    Trace("CalLoadState = eReadyForULoad \n");
                    TransferRetries = 0;
                    ParamIndex = FirstParam;
                    uploaded_ = 0;
                    lastUploaded_ = -1;
                    SkipParam = RepeatRequest = false;
                    TransferState = 2;
                }
            }
        }
        Tick();
        return;
    case 2:
        // Passing MaxParam ends the bench normally: with FirstParam 0 and MaxParam 400, numbers 0
        // to 400 are asked, 401 in all.
        if (ParamIndex > MaxParam) {
            Trace("CalLoadState = eLoadParamU, CurrentParamIndex > MaxParameters, Time = %10d \n", Elapsed());
            TransferState = 14;
            Tick();
            return;
        }
        Trace("CalLoadState = eLoadParamU, CurrentParamIndex = %d, Time = %10d \n", ParamIndex, Elapsed());
        view_.ShowParameter(QString::number(ParamIndex));
        // State 3 is set before the request goes out, so whatever answers it is handled as its
        // acknowledgement.
        TransferState = 3;
        requests_.SendLoad(k, uint16_t(ParamIndex));
        return;
    case 3:
        // The load's acknowledgement carries no data that is used. A repeat loads the same number
        // again, and a skip loads the next one.
        if (RepeatRequest) {
            Trace("CalLoadState = eLoadParamUAck, RepeatCommand, Time = %10d \n", Elapsed());
            RepeatRequest = false;
            TransferState = 2;
        } else if (SkipParam) {
            Trace("CalLoadState = eLoadParamUAck, SkipParamRead, Time = %10d \n", Elapsed());
            SkipParam = false;
            ++ParamIndex;
            TransferState = 2;
        } else {
            Trace("CalLoadState = eLoadParamUAck, go to eReadParamU, Time = %10d \n", Elapsed());
            TransferRetries = 0;
            TransferState = 4;
        }
        Tick();
        return;
    case 4:
        if (ParamIndex > MaxParam) {
            Trace("CalLoadState = eReadParamU, CurrentParamIndex > MaxParameters, Time = %10d \n", Elapsed());
            TransferState = 14;
            Tick();
            return;
        }
        Trace("CalLoadState = eReadParamU, CurrentParamIndex = %d, Time = %10d \n", ParamIndex, Elapsed());
        TransferState = 5;
        requests_.SendRead(k, uint16_t(ParamIndex));
        return;
    case 5:
        // Without a reply in hand there is nothing to write: ask again.
        if (RepeatRequest || !reply) {
            Trace("CalLoadState = eReadParamUAck, RepeatCommand, Time = %10d \n", Elapsed());
            RepeatRequest = false;
            TransferState = 4;
        } else {
            const std::string name = view_.ParamName(ParamIndex);
            const std::string lines = UploadEntryLines(ParamIndex, name, reply->Data.data(), reply->Length);
            // A write failure ends the bench at once; because TransferError is set, the partial
            // file is discarded.
            if (!outFile_.Write(lines.data(), qint64(lines.size()))) {
                FileFault(QStringLiteral(" File Error "), outFile_);
                TransferState = 14;
                Tick();
                return;
            }
            const std::string value = ReplyValueText(reply->Data.data(), reply->Length);
            Trace("CalLoadState = eReadParamUAck, Time = %10d\n", Elapsed());
            Trace("// %d %s, Time = %10d \n", ParamIndex, name.c_str(), Elapsed());
            Trace("  %s, Time = %10d \n", value.c_str(), Elapsed());
            // A good read clears the retries, so the limit of ten applies per parameter, not per
            // run.
            TransferRetries = 0;
            ++uploaded_;
            // This is the number ListEnd records if the bench later refuses the next one as
            // invalid.
            lastUploaded_ = ParamIndex;
            ++ParamIndex;
            TransferState = 2;
        }
        Tick();
        return;
    default: return;
    }
}

void ParamTransfer::StepDownload(const RxFrame* reply)
{
    const int k = TransferBench;
    switch (TransferState) {
    case 6:
        if (!BenchFlags[size_t(k)]) {
            TransferState = 14;
        } else {
            // A path reaches the same file as in upload, a typed "C:\..." one included.
            const QString path = Paths::DriveCPath(ParamFileNames[size_t(k)]);
            paramFile_.setFileName(path);
            // A missing or unreadable file fails with no system reason, unlike the upload's
            // faults.
            if (path.isEmpty() || !QFile::exists(path) || !paramFile_.open(QIODevice::ReadOnly)) {
                Fail(QStringLiteral(" File Error "));
                TransferState = 14;
            } else if (!OpenTrace()) {
                FileFault(QStringLiteral(" Try File Error "), traceFile_);
                TransferState = 14;
            } else {
                // A reader is made for each bench over its opened file and is dropped in
                // CloseBenchFiles.
                reader_ = std::make_unique<ParamFileReader>(paramFile_);
                TransferRetries = 0;
                RepeatRequest = false;
                TransferState = 7;
            }
        }
        Tick();
        return;
    case 7: {
        const ParamFileReader::Step s = reader_->Next();
        switch (s.What) {
        case ParamFileReader::Kind::End: TransferState = 14; break;
        // State 7 is kept, so the next tick asks the reader again.
        case ParamFileReader::Kind::Blank: break;
        case ParamFileReader::Kind::Error:
            Fail(QString::fromLatin1(s.ErrorText));
            TransferState = 14;
            break;
        case ParamFileReader::Kind::Entry:
            ParamNumber = s.Number;
            // valueText_ is sent and WrittenText is compared against the read-back; both start as
            // the file's value, and each entry starts with no mismatches.
            valueText_ = s.Value;
            WrittenText = s.Value;
            TransferRetries = 0;
            ReadBackMismatches = 0;
            TransferState = 8;
            break;
        }
        Tick();
        return;
    }
    case 8:
        // State 9 is set before sending, so the reply, refusal or time-out is taken as the write's
        // answer.
        TransferState = 9;
        // The length counts the text's terminating zero.
        requests_.SendWrite(k, uint16_t(ParamNumber), reinterpret_cast<const uint8_t*>(valueText_.c_str()),
                        int(valueText_.size()) + 1);
        view_.ShowParameter(QString::number(ParamNumber));
        return;
    case 9:
        if (RepeatRequest) {
            RepeatRequest = false;
            TransferState = 8;
        } else {
            // An acknowledged write clears TransferRetries; mismatches are counted apart, so a bad
            // read-back cannot loop for ever.
            TransferRetries = 0;
            TransferState = 10;
        }
        Tick();
        return;
    case 10:
        TransferState = 11;
        requests_.SendRead(k, uint16_t(ParamNumber));
        return;
    case 11:
        if (RepeatRequest || !reply) {
            RepeatRequest = false;
            TransferState = 10;
        } else if (ReplyValueText(reply->Data.data(), reply->Length) == WrittenText) {
            // The whole text must match: a shorter read-back is not the value written.
            TransferRetries = 0;
            TransferState = 12;
        } else if (++ReadBackMismatches <= kMaxRetries) {
            TransferState = 8;
        } else {
            Fail(QStringLiteral(" Param write != Param Read "));
            TransferState = 14;
        }
        Tick();
        return;
    case 12:
        TransferState = 13;
        requests_.SendStore(k, uint16_t(ParamNumber));
        return;
    case 13:
        if (RepeatRequest) {
            RepeatRequest = false;
            TransferState = 12;
        } else {
            // After a store the next file entry is read; a refused or unanswered store is sent
            // again.
            TransferState = 7;
        }
        Tick();
        return;
    default: return;
    }
}

void ParamTransfer::CloseBenchFiles()
{
    reader_.reset();
    if (paramFile_.isOpen())
        paramFile_.close();
    if (outFile_.IsOpen()) {
        if (TransferError || TransferAbort)
            outFile_.Discard();
        else if (!outFile_.Commit())
            FileFault(QStringLiteral(" File Error "), outFile_);
    }
    // The trace is committed after an error or abort too.
    if (traceFile_.IsOpen() && !traceFile_.Commit())
        FileFault(QStringLiteral(" Try File Error "), traceFile_);
}

void ParamTransfer::EndOfBench()
{
    // Closing first lets a failed commit turn this bench's end into an error.
    CloseBenchFiles();
    const QString mode = Download ? QStringLiteral(" Download") : QStringLiteral(" Upload");
    if (TransferError || TransferAbort) {
        if (TransferError)
            view_.ShowProcessState(QStringLiteral("Error ") + mode + QStringLiteral(" Fail ") +
                                   QString::number(TransferBench + 1) + ErrorText);
        else
            view_.ShowProcessState(QStringLiteral("Aborted ") + mode);
        TransferState = 0;
        view_.SetStartEnabled(true);
        // The run is over: a further step would only run this end again, every 100 ms.
        return;
    } else {
        // Only a clean end advances the bench. With four benches, the ends of benches 0 to 2 show
        // "Done 1" to "Done 3", and the fourth shows the success message.
        ++TransferBench;
        if (TransferBench >= 4) {
            view_.ShowProcessState(QStringLiteral(" Successful ") + mode + ListEndsText());
            TransferState = 0;
            view_.SetStartEnabled(true);
        } else {
            view_.ShowProcessState(QStringLiteral("Done ") + QString::number(TransferBench));
            // Unticked benches pass through their open state in one tick each.
            TransferState = Download ? 6 : 1;
        }
    }
    // This tick runs the next bench's first state.
    Tick();
}

QString ParamTransfer::ListEndsText() const
{
    QStringList ends;
    // Only benches with a recorded end are listed: bench index 1 ending at 250 gives " (bench 2
    // list ends at 250)".
    for (int k = 0; k < 4; ++k)
        if (ListEnd[size_t(k)] >= 0)
            ends << QStringLiteral("bench %1 list ends at %2").arg(k + 1).arg(ListEnd[size_t(k)]);
    return ends.isEmpty() ? QString() : QStringLiteral(" (") + ends.join(QStringLiteral(", ")) + QLatin1Char(')');
}

bool ParamTransfer::OpenTrace()
{
    // Any trace still open is discarded before a new one is opened.
    traceFile_.Discard();
    return traceFile_.Open(TracePath.isEmpty() ? QDir::current().filePath(QStringLiteral("tryfile.txt")) : TracePath);
}

void ParamTransfer::Trace(const char* format, ...)
{
    // Lines are dropped while no trace is open.
    if (!traceFile_.IsOpen())
        return;
    char line[4200];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf returns the length it would need, so longer output is cut to the 4199 bytes it
    // actually wrote before the terminating zero.
    if (n > 0)
        traceFile_.Write(line, std::min<qint64>(n, qint64(sizeof line) - 1));
}

// Whole seconds since Start, from the view's clock.
int ParamTransfer::Elapsed() const { return int(view_.NowSeconds() - startSeconds_); }
