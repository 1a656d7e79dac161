#pragma once

#include "thistoryentry.h"

#include <QString>
#include <QStringView>

namespace Quorvel::History {

// The columns of the history's list, in the order the window shows them.
enum class THistoryColumn { Kind, Sample, Stem, Issued, User, Counted, Mail };
constexpr int HistoryColumnCount = 7;

// The text a column shows for a kept form.
QString HistoryCellText(const THistoryEntry &entry, THistoryColumn column);

// A text looked for in the list's cells, case ignored as QString::contains
// ignores it. Cells in UTF-8 are read as they are when both are ASCII.
class THistoryTextMatch
{
public:
    explicit THistoryTextMatch(const QString &text);
    bool In(QStringView cell) const { return cell.contains(text_, Qt::CaseInsensitive); }
    bool InUtf8(const char *cell, qsizetype size) const;
    // Whether the text could be part of a time as the list shows it.
    bool MayBeInTime() const { return timeLike_; }

private:
    QString text_;
    QByteArray asciiLower_; // empty unless the text is ASCII
    bool timeLike_ = false;
};

// Which kept forms the list shows and in what order. The forms that have
// the same sort text follow each other newest first.
struct THistoryListing {
    QString Text; // held by any cell, case ignored; empty: any
    QString Kind; // the kind as listed; empty: any
    QString Mail; // the mail state as listed; empty: any
    THistoryColumn SortColumn = THistoryColumn::Issued;
    bool Ascending = false;

    bool Filters() const { return !Text.isEmpty() || !Kind.isEmpty() || !Mail.isEmpty(); }
    bool Matches(const THistoryEntry &entry) const;
};

} // namespace Quorvel::History

namespace Quorvel::History {

// Where a page of a listing ended: the next page starts after this form.
struct THistoryCursor {
    QString SortText; // the sort column's text, or the stored time for "Issued"
    QString IssuedAt; // as stored
    qint64 Id = 0;
};

} // namespace Quorvel::History
