#pragma once

#include <QByteArray>
#include <QString>

namespace Quorvel {

// The Western European Windows code page, in which the institute's older
// files and the PDF417 record are written. It differs from Latin-1 only in
// 0x80..0x9F; the five bytes it leaves unassigned stand for the C1 control
// characters of the same number, as on Windows.
class Windows1252
{
public:
    // A character the code page lacks becomes "?" (one "?" per character,
    // also for one written as a surrogate pair).
    static QByteArray Encode(const QString &text);
    static QString Decode(const QByteArray &bytes);
};

} // namespace Quorvel
