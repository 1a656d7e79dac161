/*
 * Checks sample names and joins checked captions into one text; the functions keep no state and
 * work on their arguments alone.
 */
#include "tsamplerules.h"

#include <algorithm>

namespace Quorvel::Issuing {

bool TSampleRules::IsSampleNameCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'-' || u == u'('
           || u == u')';
}

bool TSampleRules::IsSampleNameText(const QString &text)
{
    // An empty text passes here, because the length is a separate check.
    return std::all_of(text.begin(), text.end(), IsSampleNameCharacter);
}

bool TSampleRules::HasNameIDPrefix(const QString &name, const QString &nameID)
{
    // With the NameID "AB", "AB-12" passes, "AB-1" is too short and "ABC-12" has no hyphen after
    // the ID. Without the empty test, a missing NameID would accept names that start with "-".
    return name.size() >= MinimumLength && !nameID.isEmpty() && name.startsWith(nameID + u'-', Qt::CaseSensitive);
}

int TSampleRules::MaxLength(TFormKind kind)
{
    return kind == TFormKind::CHN ? 10 : 20;
}

QString TSampleRules::WrongSampleCodeCaption()
{
    return QStringLiteral("Wrong Sample Code");
}

QString TSampleRules::WrongSampleCodeText()
{
    return QStringLiteral("'Sample Name' must start with 'Name ID' and have min. 5 characters!");
}

TSampleRules::TSelection TSampleRules::Select(const QStringList &captions, const QList<bool> &checked, int limit)
{
    TSelection selection;
    // The shorter list ends the loop, so a caption without a check state counts as unchecked.
    for (qsizetype i = 0; i < captions.size() && i < checked.size(); ++i) {
        if (!checked.at(i))
            continue;
        if (!selection.Text.isEmpty())
            selection.Text += u'\n';
        selection.Text += captions.at(i);
        ++selection.Count;
    }
    // With a limit of 4, a fifth check empties the whole selection instead of keeping the first
    // four.
    if (ExceedsLimit(selection.Count, limit))
        selection = TSelection{QString(), 0, true};
    return selection;
}

QString TSampleRules::ClassLimitText()
{
    return QStringLiteral("Not more than 4 selections allowed!");
}

} // namespace Quorvel::Issuing
