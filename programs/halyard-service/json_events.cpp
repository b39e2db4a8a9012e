/*
 * Bench events become compact single-line JSON objects, each written through ReportOut with a
 * newline. Progress throttles per bench with lastTold_ and lastStage_, indexed by bench 0 to 3.
 * Failed, Refused and Summary always write. Bench numbers appear counted from 1.
 */
#include "programs/halyard-service/json_events.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "programs/halyard-service/message_text.h"
#include "programs/common/latin1_text.h"
#include "service/bench_procedure.h"

namespace {


// This is the shared shape of the per-bench objects. Bench index 2 is shown as 3, and the counts
// nest under "progress".
QJsonObject BenchObject(int bench, const QString& port, const QString& stage, int done, int total, int retries)
{
    QJsonObject o;
    o[QStringLiteral("bench")] = bench + 1;
    o[QStringLiteral("port")] = port;
    o[QStringLiteral("stage")] = stage;
    QJsonObject progress;
    progress[QStringLiteral("done")] = done;
    progress[QStringLiteral("total")] = total;
    progress[QStringLiteral("retries")] = retries;
    o[QStringLiteral("progress")] = progress;
    return o;
}

} // namespace

void JsonEvents::Line(const QByteArray& json)
{
    out_.Write(json + '\n');
}

void JsonEvents::Progress(const BenchProcedure& p, const QString& port)
{
    // Bench() indexes the four-slot arrays, so it must lie in 0 to 3.
    const size_t k = size_t(p.Bench());
    const BenchProgress& g = p.Progress();
    const qint64 now = clock_.elapsed();
    const bool newStage = g.Stage != lastStage_[k];
    // Only unfinished reports in the same stage within kProgressMs of the last one told are
    // dropped. If one was told at 1000 ms, a same-stage report at 1150 ms is skipped and one at
    // 1200 ms is written. The -1 000 000 start values let each bench's first report through.
    if (!p.Finished() && !newStage && now - lastTold_[k] < kProgressMs)
        return;
    lastTold_[k] = now;
    lastStage_[k] = g.Stage;
    QJsonObject o = BenchObject(p.Bench(), port, Latin1Text(g.Stage), g.Done, g.Total, g.Retries);
    // result stays null while the procedure runs, so a reader can tell an unfinished report from a
    // failure.
    o[QStringLiteral("result")] = p.Finished() ? QJsonValue(p.Succeeded() ? QStringLiteral("ok") : QStringLiteral("failed"))
                                               : QJsonValue(QJsonValue::Null);
    o[QStringLiteral("message")] = MessageText(p.Message());
    // value is present only for a finished procedure that produced output.
    if (p.Finished() && !p.Output().empty())
        o[QStringLiteral("value")] = Latin1Text(p.Output());
    Line(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void JsonEvents::Failed(int bench, const QString& port, const QString& message)
{
    // A port failure reuses the bench shape, with stage "port" and zeroed progress, since no
    // procedure ran.
    QJsonObject o = BenchObject(bench, port, QStringLiteral("port"), 0, 0, 0);
    o[QStringLiteral("result")] = QStringLiteral("failed");
    o[QStringLiteral("message")] = message;
    Line(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void JsonEvents::Refused(const QString& message)
{
    QJsonObject o;
    // A refusal concerns every bench, so bench is null and no port or progress is given.
    o[QStringLiteral("bench")] = QJsonValue(QJsonValue::Null);
    o[QStringLiteral("stage")] = QStringLiteral("files");
    o[QStringLiteral("result")] = QStringLiteral("failed");
    o[QStringLiteral("message")] = message;
    Line(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void JsonEvents::Summary(const QList<BenchResult>& results, int exitCode)
{
    QJsonArray ok, failed;
    for (const BenchResult& r : results)
        (r.Ok ? ok : failed).append(r.Bench + 1);
    QJsonObject summary;
    summary[QStringLiteral("ok")] = ok;
    summary[QStringLiteral("failed")] = failed;
    QJsonObject o;
    o[QStringLiteral("summary")] = summary;
    o[QStringLiteral("exit")] = exitCode;
    Line(QJsonDocument(o).toJson(QJsonDocument::Compact));
}
