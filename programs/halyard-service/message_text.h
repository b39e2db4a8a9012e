#pragma once
// A procedure's words as text: file names in them are UTF-8; a bench's own texts (values read)
// are Latin-1 bytes, which are taken as such when they are not UTF-8.
#include <QString>
#include <QStringDecoder>

#include <string>

inline QString MessageText(const std::string& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (utf8.hasError())
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    return text;
}
