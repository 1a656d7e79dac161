#pragma once

#include "tuser.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Quorvel::Db {

// The external user's identity file "UserData.ini": lines of name=value,
// names matched without regard to letter case, protected by a "Code" line
// that holds the MD5 digest of the other lines.
class TUserDataFile
{
public:
    static constexpr const char *FileName = "UserData.ini";
    // A real file has a few hundred bytes; a larger one, or anything that
    // is no regular file, is not read.
    static constexpr qint64 MaxFileBytes = 64 * 1024;

    // Text of the file: Windows-1252 unless it starts with a byte-order mark.
    static QString DecodeText(const QByteArray &bytes);
    // Lines as a text list loads them: CR, LF and CR LF end a line; a line
    // break at the very end opens no further line.
    static QStringList SplitLines(const QString &text);
    // Value of the first line whose name equals name, ignoring letter case;
    // empty text when there is none.
    static QString Value(const QStringList &lines, const QString &name);
    // The lines without the first one containing "Code" (exact case), each
    // followed by CR LF.
    static QString DigestedText(QStringList lines);
    // MD5 of the text's 7-bit ASCII bytes ("?" for anything else), as 32
    // upper-case hexadecimal digits.
    static QString Digest(const QString &text);

    // Fills user from the lines (before any check), then tells whether the
    // digest matches the "Code" value. The record is untouched when the file
    // cannot be read; error then says why (it stays empty for a file that
    // was read).
    static bool ReadFile(const QString &path, TUser &user, QString *error = nullptr);
    static bool ReadLines(const QStringList &lines, TUser &user);

    // A complete, valid file for the user's identity fields. The code line
    // comes first, so that no value can be mistaken for it. Throws
    // std::invalid_argument for a value that would not read back (a line
    // break in it).
    static QByteArray Compose(const TUser &user);
};

} // namespace Quorvel::Db
