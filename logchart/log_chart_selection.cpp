/*
 * Turns names and times given as text into chart choices. SelectLogColumns matches bench and value
 * names against what the view holds, without regard to case, and only then sets which benches and
 * values are shown. A value matches by its full name or by its name without the bracketed unit.
 * Every name is checked, and so is whether the names together pick a trace, before the view is
 * touched, so a refused call leaves the view as it was. LogChartTime reads a clock time, with or
 * without a date, into chart seconds.
 */
#include "logchart/log_chart_selection.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <set>

#include "logchart/log_chart_view.h"

namespace {

// Strips a trailing " [unit]": "NO [ppm]" gives "NO". A name with no " [", or with it at index 0,
// is returned whole.
QString Bare(const QString& valueName)
{
    const int open = int(valueName.lastIndexOf(QLatin1String(" [")));
    return open > 0 ? valueName.left(open) : valueName;
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

bool SelectLogColumns(LogChartView& view, const QStringList& names, QString* error)
{
    // Group 1 is the bench digit 1 to 4, and group 2 is an optional value name after it, so both
    // "bench2" and "Bench 1 O2" match.
    static const QRegularExpression benchName(QStringLiteral("^bench\\s*([1-4])(?:\\s+(.+))?$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const std::vector<std::pair<int, int>> values = view.Values();
    std::set<int> benches;
    std::set<std::pair<int, int>> chosen;
    // Returns the first value, in the view's column order, whose full or bare name equals the
    // text.
    auto findValue = [&](const QString& text, std::pair<int, int>& out) {
        for (const auto& [group, value] : values) {
            const QString name = QString::fromLatin1(LogColumns::ValueName(group, value));
            if (SameName(text, name) || SameName(text, Bare(name))) {
                out = {group, value};
                return true;
            }
        }
        return false;
    };
    const std::vector<int> held = view.Benches();
    // Lists every bench the log holds as "Bench N" (1-based) and every value name, then always
    // returns false.
    auto refuse = [&](const QString& what) {
        if (error) {
            QStringList known;
            for (int b : held)
                known << QStringLiteral("Bench %1").arg(b + 1);
            for (const auto& [group, v] : values)
                known << QString::fromLatin1(LogColumns::ValueName(group, v));
            *error = QStringLiteral("the log has no column %1; it has: %2").arg(what, known.join(QStringLiteral(", ")));
        }
        return false;
    };
    for (const QString& raw : names) {
        const QString name = raw.trimmed();
        std::pair<int, int> value;
        const QRegularExpressionMatch m = benchName.match(name);
        if (m.hasMatch()) {
            // A bench the log does not hold is as unknown as a value it does not hold.
            const int bench = m.captured(1).toInt() - 1;
            if (std::find(held.begin(), held.end(), bench) == held.end())
                return refuse(QStringLiteral("\"%1\"").arg(name));
            benches.insert(bench);
            if (m.captured(2).isEmpty())
                continue;
            // "Bench 1 O2" both restricts to bench 1 and picks O2. An unknown value after a known
            // bench falls through to the refusal below.
            if (findValue(m.captured(2).trimmed(), value)) {
                chosen.insert(value);
                continue;
            }
        } else if (findValue(name, value)) {
            chosen.insert(value);
            continue;
        }
        return refuse(QStringLiteral("\"%1\"").arg(name));
    }
    // An empty set puts no limit on its side, so naming only values shows them on every bench.
    auto shownHere = [&](int bench, const std::pair<int, int>& v) {
        return (benches.empty() || benches.count(bench)) && (chosen.empty() || chosen.count(v));
    };
    // Every name known, yet together they may pick nothing ("Bench 2,Dem CO2" where only
    // bench 1 has it): a picture without a line is refused, not drawn.
    bool any = false;
    for (const TraceId& id : view.AllTraces()) {
        const LogTrace& t = view.Trace(id);
        any = any || shownHere(t.Bench, {t.Group, t.Value});
    }
    if (!any)
        return refuse(QStringLiteral("matching \"%1\"").arg(names.join(QStringLiteral(","))));
    // Each bench and value is set explicitly, so whatever was hidden before is overwritten.
    for (int b : held)
        view.SetBenchShown(b, benches.empty() || benches.count(b));
    for (const auto& v : values)
        view.SetValueShown(v.first, v.second, chosen.empty() || chosen.count(v));
    return true;
}

bool LogChartTime(const QString& text, double notBefore, double* seconds, QString* error)
{
    static const QRegularExpression form(
        QStringLiteral("^(?:([0-9]{4}-[0-9]{2}-[0-9]{2})[ T])?([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    // Captures are read before the match is tested. A missing seconds group reads as 0.
    const int h = m.captured(2).toInt(), mi = m.captured(3).toInt(), s = m.captured(4).toInt();
    // The pattern allows two-digit hours and minutes up to 99, so these bounds reject "24:00" or
    // "12:60".
    if (!m.hasMatch() || h > 23 || mi > 59 || s > 59) {
        if (error)
            *error = QStringLiteral("\"%1\" is no time (HH:mm[:ss] or yyyy-MM-dd HH:mm[:ss])").arg(text);
        return false;
    }
    const int ofDay = h * 3600 + mi * 60 + s;
    if (!m.captured(1).isEmpty()) {
        // The pattern takes any digits, so a month of 13 passes it and is refused here.
        const QDate date = QDate::fromString(m.captured(1), Qt::ISODate);
        if (!date.isValid()) {
            if (error)
                *error = QStringLiteral("\"%1\" is no date").arg(m.captured(1));
            return false;
        }
        *seconds = ChartSeconds(date, ofDay);
        return true;
    }
    // Whole days are counted in 86400 s from chart second 0. For example, notBefore = 90000 and
    // "00:30" give a day start of 86400 and t = 88200, which is below 90000, so the result is
    // 174600, the next day's 00:30.
    const double day = std::floor(notBefore / 86400.0) * 86400.0;
    double t = day + ofDay;
    if (t < notBefore)
        t += 86400.0;
    *seconds = t;
    return true;
}
