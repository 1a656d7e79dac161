/*
 * Reads and writes the external user's identity file. Reading runs from bytes through DecodeText
 * and SplitLines to ReadLines, which fills the TUser and compares the digest of the lines with the
 * stored one. Compose goes the other way and has to build exactly the text that DigestedText will
 * rebuild, or its own file fails the check. The functions keep no state between calls.
 */
#include "tuserdatafile.h"

#include "wholefile.h"
#include "windows1252.h"

#include <QCryptographicHash>
#include <QStringConverter>
#include <stdexcept>

namespace Quorvel::Db {

namespace {

// Same order as the pointers in identityField: index i means the same field in both, so a change
// here needs one there and in the loops up to 7.
const char *const IdentityNames[] = {"Name", "FirstName", "NameID", "eMail", "Phone", "Group", "GroupLong"};

// Returns a pointer into user itself, for reading or writing; index has to be 0 to 6.
QString *identityField(TUser &user, int index)
{
    QString *fields[] = {&user.Surname, &user.FirstName, &user.NameID, &user.EMail,
                         &user.Phone,   &user.Group,     &user.GroupLong};
    return fields[index];
}

} // namespace

QString TUserDataFile::DecodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // FF FE also begins the UTF-32 mark, so Qt picks the encoding from the data.
        const auto encoding = QStringConverter::encodingForData(bytes);
        QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
        return decoder.decode(bytes); // the decoder drops the mark
    }
    return Windows1252::Decode(bytes);
}

QStringList TUserDataFile::SplitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            // CR LF counts as one break: "a\r\n\nb" gives "a", "" and "b".
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString TUserDataFile::Value(const QStringList &lines, const QString &name)
{
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        // Only the first "=" separates, so "Name=A=B" yields "A=B". Blanks are not trimmed: "Name
        // =A" is no match for "Name".
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

// Takes the lines by value, so the removal leaves the caller's list whole.
QString TUserDataFile::DigestedText(QStringList lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(QLatin1String("Code"), Qt::CaseSensitive)) {
            lines.removeAt(i);
            break;
        }
    }
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1String("\r\n");
    return text;
}

QString TUserDataFile::Digest(const QString &text)
{
    QByteArray ascii;
    ascii.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i; // one character, one "?"
        // "Jürgen" is digested as "J?rgen".
        ascii.append(c.unicode() < 0x80 ? char(c.unicode()) : '?');
    }
    return QString::fromLatin1(QCryptographicHash::hash(ascii, QCryptographicHash::Md5).toHex().toUpper());
}

// A name missing from the lines empties its field; ID and the other fields outside IdentityNames
// keep their values. The comparison is exact, so a digest in lower-case letters does not match.
bool TUserDataFile::ReadLines(const QStringList &lines, TUser &user)
{
    for (int i = 0; i < 7; ++i)
        *identityField(user, i) = Value(lines, QLatin1String(IdentityNames[i]));
    const QString code = Value(lines, QStringLiteral("Code"));
    return Digest(DigestedText(lines)) == code;
}

bool TUserDataFile::ReadFile(const QString &path, TUser &user, QString *error)
{
    QByteArray bytes;
    if (!WholeFile::Read(path, MaxFileBytes, &bytes, error))
        return false;
    return ReadLines(SplitLines(DecodeText(bytes)), user);
}

QByteArray TUserDataFile::Compose(const TUser &user)
{
    // identityField needs a record it may change, hence the copy.
    TUser copy = user;
    QStringList lines;
    for (int i = 0; i < 7; ++i) {
        const QString &value = *identityField(copy, i);
        if (value.contains(u'\r') || value.contains(u'\n'))
            throw std::invalid_argument(std::string("The value of \"") + IdentityNames[i] + "\" contains a line break.");
        lines.append(QLatin1String(IdentityNames[i]) + u'=' + value);
    }
    // The reader drops the first line holding "Code", which is the code line
    // itself: the digest covers all the other lines.
    QString digested;
    // Must stay the same as DigestedText's output, CR LF after the last line included.
    for (const QString &line : lines)
        digested += line + QLatin1String("\r\n");
    lines.prepend(QStringLiteral("Code=") + Digest(digested));
    const QString text = lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    // Anything beyond ASCII goes out as UTF-8 with its mark, which every
    // reader of the file recognises.
    return ascii ? text.toLatin1() : QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace Quorvel::Db
