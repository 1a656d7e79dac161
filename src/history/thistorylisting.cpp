/*
 * Gives the text of a list cell and tests entries against a listing's filters, using that same
 * text so that a filter finds what the user sees. THistoryTextMatch prepares the search text once;
 * InUtf8 then compares plain bytes where it can and goes through QString where it cannot.
 */
#include "thistorylisting.h"

#include "thistoryrecord.h"

namespace Quorvel::History {

QString HistoryCellText(const THistoryEntry &entry, THistoryColumn column)
{
    switch (column) {
    case THistoryColumn::Kind: return Issuing::FormKindName(entry.Kind);
    case THistoryColumn::Sample: return entry.SampleName;
    case THistoryColumn::Stem: return entry.FileStem;
    case THistoryColumn::Issued: return Record::LocalMinuteText(entry.IssuedAt);
    case THistoryColumn::User: return entry.NameID;
    case THistoryColumn::Counted: return CountStateText(entry.Count);
    case THistoryColumn::Mail: return MailStateText(entry.Mail);
    }
    return QString();
}

THistoryTextMatch::THistoryTextMatch(const QString &text) : text_(text)
{
    bool ascii = true;
    timeLike_ = true;
    for (const QChar c : text) {
        ascii = ascii && c.unicode() < 0x80;
        // "12:3" stays time-like, "May" does not; an empty text passes both tests.
        timeLike_ = timeLike_ && (c.isDigit() || c == u'-' || c == u':' || c == u' ');
    }
    if (ascii)
        asciiLower_ = text.toLatin1().toLower();
}

bool THistoryTextMatch::InUtf8(const char *cell, qsizetype size) const
{
    // An empty asciiLower_ means either an empty text or one that is not ASCII; text_ tells them
    // apart.
    bool ascii = !asciiLower_.isEmpty() || text_.isEmpty();
    // One byte beyond ASCII sends the whole cell to Qt, since such a character can match an ASCII
    // letter when case is ignored, as the Kelvin sign matches "k".
    for (qsizetype i = 0; ascii && i < size; ++i)
        ascii = uchar(cell[i]) < 0x80;
    if (!ascii)
        return In(QString::fromUtf8(cell, size));
    const qsizetype length = asciiLower_.size();
    const char *needle = asciiLower_.constData();
    // Looking for "ms" in "AMS1", at runs from 0 to 2 and matches at 1. An empty text matches at
    // once, even in an empty cell.
    for (qsizetype at = 0; at + length <= size; ++at) {
        qsizetype i = 0;
        while (i < length) {
            char c = cell[at + i];
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
            if (c != needle[i])
                break;
            ++i;
        }
        if (i == length)
            return true;
    }
    return false;
}

bool THistoryListing::Matches(const THistoryEntry &entry) const
{
    if (!Kind.isEmpty() && HistoryCellText(entry, THistoryColumn::Kind) != Kind)
        return false;
    if (!Mail.isEmpty() && HistoryCellText(entry, THistoryColumn::Mail) != Mail)
        return false;
    if (Text.isEmpty())
        return true;
    const THistoryTextMatch match(Text);
    for (int column = 0; column < HistoryColumnCount; ++column)
        if (match.In(HistoryCellText(entry, THistoryColumn(column))))
            return true;
    return false;
}

} // namespace Quorvel::History
