#include "programs/halyard-log/log_continuation.h"

#include "programs/halyard-log/logger_options.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cstring>

LogContinuation LogContinuation::Find(const QString& base, bool rotate)
{
    LogContinuation c;
    c.File = base;
    if (rotate) {
        // The highest-numbered continuation file: rotation numbers on past any that are there.
        const QString first = QFileInfo(ContinuationFileName(base, 2)).fileName(); // "run-002.LOG"
        const int digitsAt = int(first.lastIndexOf(QStringLiteral("-002"))) + 1;
        for (const QFileInfo& candidate : QDir(QFileInfo(base).path()).entryInfoList(QDir::Files | QDir::Hidden)) {
            // Only the names rotation makes: "run-002.LOG", not "run-2.LOG" or "run-old.LOG".
            const QString path = candidate.absoluteFilePath();
            const QString name = candidate.fileName();
            const int digits = int(name.size() - first.size()) + 3;
            if (digitsAt <= 0 || digits < 3 || name.size() < digitsAt + digits)
                continue;
            bool ok = false;
            const int n = name.mid(digitsAt, digits).toInt(&ok);
            if (!ok || n < c.NextNumber || ContinuationFileName(base, n) != path)
                continue;
            c.File = path;
            c.NextNumber = n + 1;
        }
    }
    c.Exists = QFileInfo(c.File).isFile();
    if (rotate && c.Exists)
        c.LinesCounted = CountLines(c.File);
    return c;
}

int LogContinuation::CountLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    long long lines = 0;
    qsizetype length = 0;  // bytes of the current line so far
    char tail[2] = {0, 0}; // its last two bytes
    auto take = [&](const char* from, const char* to) {
        const qsizetype n = to - from;
        if (n >= 2) {
            tail[0] = to[-2];
            tail[1] = to[-1];
        } else if (n == 1) {
            tail[0] = tail[1];
            tail[1] = to[-1];
        }
        length += n;
    };
    auto endLine = [&] {
        // Its text without the CR; empty, or the single blank an empty text is written as: no count.
        qsizetype text = length;
        char last = tail[1];
        if (text > 0 && last == '\r') {
            --text;
            last = tail[0];
        }
        if (text > 1 || (text == 1 && last != ' '))
            ++lines;
        length = 0;
        tail[0] = tail[1] = 0;
    };
    for (;;) {
        const QByteArray block = file.read(1 << 20);
        if (block.isEmpty())
            break;
        const char* p = block.constData();
        const char* end = p + block.size();
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            take(p, nl ? nl : end);
            if (!nl)
                break;
            endLine();
            p = nl + 1;
        }
    }
    if (length > 0)
        endLine(); // a last line cut short: appending ends it
    return int(std::min<long long>(lines, INT_MAX));
}
