#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace Quorvel::Admin {

// The rules of a NameID ("KURZ"): a digit followed by two letters, unique
// among the members. Window-free, so the editor, the new-coworker window and
// their tests share one definition.
class TNameID
{
public:
    // Replaces Ä/ä, Ö/ö, Ü/ü by A, O, U and ß by S; other characters stay.
    static QString FoldUmlauts(const QString &text);
    // Upper case character by character, so the text keeps its length
    // (ß stays ß instead of becoming SS).
    static QString UpperCase(const QString &text);

    // The candidates in the order they are tried: for the digits 9 down to 1,
    // digit + first letter of the given name + first letter of the surname,
    // then digit + the first two letters of the surname (both trimmed, upper
    // case, umlauts folded). A missing name just leaves its letters out.
    static QStringList Candidates(const QString &givenName, const QString &surname);
    static constexpr const char *NoneFree = "---";

    // The format check of "Check Name ID": the message of the first rule the
    // trimmed text breaks, or nothing when it passes.
    static std::optional<QString> FormatProblem(const QString &nameID);

    // The NameID editor of the member grid takes a value only when it starts
    // with 1 to 9.
    static bool EditorAccepts(const QString &value);
    static constexpr const char *EditorRefusal = "NameID must start with 1..9!";
};

} // namespace Quorvel::Admin
