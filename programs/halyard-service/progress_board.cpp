/*
 * The board keeps one text line per bench. On a terminal it redraws the selected benches' lines in
 * place with ANSI cursor codes; off a terminal it prints only the refusal and the summary.
 * Progress and Failed update lines_ and call Redraw, which is throttled to kRedrawMs unless a
 * finish or failure forces it. Summary forces a last redraw, then writes one line per result and a
 * verdict.
 */
#include "programs/halyard-service/progress_board.h"

#include "programs/halyard-service/message_text.h"
#include "service/bench_procedure.h"

ProgressBoard::ProgressBoard(bool live, const std::array<bool, 4>& benches, ReportOut& out)
    : live_(live), benches_(benches), out_(out)
{
    clock_.start();
}

void ProgressBoard::Progress(const BenchProcedure& p, const QString& port)
{
    // Off a terminal only the results are shown: nothing to lay out per record.
    if (!live_)
        return;
    const BenchProgress& g = p.Progress();
    // arg(port, stage) fills %2 and %3 in one call, so a % inside either text is not taken as a
    // placeholder.
    QString line = QStringLiteral("bench %1 (%2): %3").arg(p.Bench() + 1).arg(port, MessageText(g.Stage));
    // The count appears only when the stage has a total, e.g. " 12/40".
    if (g.Total > 0)
        line += QStringLiteral(" %1/%2").arg(g.Done).arg(g.Total);
    line += QStringLiteral(", retries %1").arg(g.Retries);
    if (p.Finished())
        line += p.Succeeded() ? QStringLiteral(" - ok") : QStringLiteral(" - FAILED");
    // The line is stored even when the redraw is throttled, so the next drawing shows the latest
    // state.
    lines_[size_t(p.Bench())] = line;
    Redraw(p.Finished());
}

void ProgressBoard::Failed(int bench, const QString& port, const QString& message)
{
    lines_[size_t(bench)] = QStringLiteral("bench %1 (%2): FAILED: %3").arg(bench + 1).arg(port, message);
    Redraw(true);
}

void ProgressBoard::Redraw(bool force)
{
    if (!live_)
        return;
    const qint64 now = clock_.elapsed();
    if (!force && now - lastDraw_ < kRedrawMs)
        return;
    lastDraw_ = now;
    // Back to the first line of the board, then each line anew.
    QByteArray board;
    // ESC[nA moves the cursor up n lines, back over the board drawn last time; drawn_ counts those
    // lines.
    if (drawn_ > 0)
        board += "\x1b[" + QByteArray::number(drawn_) + 'A';
    drawn_ = 0;
    for (size_t k = 0; k < 4; ++k) {
        if (!benches_[k])
            continue;
        // A carriage return plus ESC[2K clears the whole line first, so a shorter line leaves no
        // tail of the previous one.
        board += "\r\x1b[2K" + lines_[k].toUtf8() + '\n';
        ++drawn_;
    }
    out_.Write(board);
}

void ProgressBoard::Refused(const QString& message)
{
    out_.Write("halyard-service: " + message.toUtf8() + '\n');
}

void ProgressBoard::Summary(const QList<BenchResult>& results, int exitCode)
{
    // The final board is drawn before the summary text, which appears below it.
    Redraw(true);
    QStringList failed;
    QString text;
    for (const BenchResult& r : results) {
        text += QStringLiteral("bench %1 (%2): %3: %4\n").arg(r.Bench + 1).arg(r.Port, r.Ok ? QStringLiteral("ok") : QStringLiteral("FAILED"), r.Message);
        if (!r.Ok)
            failed << QString::number(r.Bench + 1);
    }
    // The verdict is chosen as one bench ok, all n ok, or a list of failures. Failures on benches
    // 1 and 3 give "benches 1, 3 failed (exit 1)".
    if (failed.isEmpty() && results.size() == 1)
        text += QStringLiteral("halyard-service: bench %1 succeeded\n").arg(results.front().Bench + 1);
    else if (failed.isEmpty())
        text += QStringLiteral("halyard-service: all %1 benches succeeded\n").arg(results.size());
    else
        text += QStringLiteral("halyard-service: bench%1 %2 failed (exit %3)\n")
                    .arg(failed.size() > 1 ? QStringLiteral("es") : QString(), failed.join(QStringLiteral(", ")))
                    .arg(exitCode);
    out_.Write(text.toUtf8());
}
