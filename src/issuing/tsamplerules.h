#pragma once

#include "tformdata.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Quorvel::Issuing {

// The rules every sample tab applies to its sample name and class lists,
// without windows, so that requests from outside the window follow them too.
class TSampleRules
{
public:
    // Digits, unaccented Latin letters, "-", "(" and ")".
    static bool IsSampleNameCharacter(QChar c);
    static bool IsSampleNameText(const QString &text);
    // Below this many characters a sample name field is shown red.
    static constexpr int MinimumLength = 5;
    static bool IsTooShort(const QString &name) { return name.size() < MinimumLength; }
    // The MaxLength of the kind's sample name field.
    static int MaxLength(TFormKind kind);
    // At least five characters, starting with the NameID and "-" (exact case).
    static bool HasNameIDPrefix(const QString &name, const QString &nameID);

    static QString WrongSampleCodeCaption();
    static QString WrongSampleCodeText();

    // The captions of the checked items in list order, joined by line feeds,
    // and how many there are. Above `limit` every check goes: the caller
    // unchecks the list and shows its message.
    struct TSelection {
        QString Text;
        int Count = 0;
        bool OverLimit = false;
    };
    static TSelection Select(const QStringList &captions, const QList<bool> &checked, int limit);
    static bool ExceedsLimit(int count, int limit) { return count > limit; }
    static constexpr int ClassLimit = 4;
    static QString ClassLimitText(); // toxicity and property lists
};

} // namespace Quorvel::Issuing
