/*
 * Names continuation files by putting a three-digit "-NNN" before the extension, and finds the
 * next one on disk by reading a numbered name back into its base and number.
 */
#include "rows/continuation_files.h"

#include <QFileInfo>
#include <QRegularExpression>

QString ContinuationFileName(const QString& path, int n)
{
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    const int dot = int(path.lastIndexOf(QLatin1Char('.')));
    const QString number = QStringLiteral("-%1").arg(n, 3, 10, QLatin1Char('0'));
    // "dir.d/run" and ".log" count as having no extension, so the number goes at the end.
    if (dot > slash + 1)
        return path.left(dot) + number + path.mid(dot);
    return path + number;
}

QString NextContinuationFile(const QString& path)
{
    // A continuation file itself: its number is followed by the next one of the same run.
    static const QRegularExpression numbered(QStringLiteral("^(.*)-([0-9]{3,})(\\.[^./]*)?$"));
    const QRegularExpressionMatch m = numbered.match(path);
    if (m.hasMatch()) {
        bool ok = false;
        const int n = m.captured(2).toInt(&ok);
        const QString base = m.captured(1) + m.captured(3);
        // The name must rebuild exactly: "run-0002.LOG" reads as 2 but rebuilds as "run-002.LOG",
        // so it is treated as a first file.
        if (ok && n >= 2 && n < 999999 && ContinuationFileName(base, n) == path) {
            const QString sibling = ContinuationFileName(base, n + 1);
            if (QFileInfo(sibling).isFile())
                return sibling;
        }
    }
    const QString first = ContinuationFileName(path, 2);
    return QFileInfo(first).isFile() ? first : QString();
}
