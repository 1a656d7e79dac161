/*
 * Converts text to Windows-1252 bytes and back through one table, High, which covers bytes 0x80 to
 * 0x9F; other bytes equal their code point. Decode indexes the table directly and Encode searches
 * a reversed copy.
 */
#include "windows1252.h"

#include <QHash>

namespace Quorvel {

namespace {

constexpr char16_t High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                               0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QByteArray Windows1252::Encode(const QString &text)
{
    // Built on the first call and kept; initialising a local static is thread-safe.
    static const QHash<char16_t, char> reverse = [] {
        QHash<char16_t, char> map;
        for (int i = 0; i < 32; ++i)
            map.insert(High[i], char(0x80 + i));
        return map;
    }();
    QByteArray result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // 0x80 to 0x9F is left out here: U+0081 is found in the table, while U+0080 is not and
        // becomes a question mark.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            result += char(c);
        } else if (const auto found = reverse.constFind(c); found != reverse.cend()) {
            result += found.value();
        } else {
            // Skips the low half, so a pair gives one mark; a lone half gives one too.
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
            result += '?';
        }
    }
    return result;
}

QString Windows1252::Decode(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.append(QChar(b >= 0x80 && b <= 0x9F ? High[b - 0x80] : char16_t(b)));
    }
    return text;
}

} // namespace Quorvel
