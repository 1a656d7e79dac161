/*
 * Serves the rows read so far and fetches more on demand. readPage alone asks the store, moves the
 * cursor behind the last row and notes the end; restart uses it inside a model reset, fetchMore to
 * append. A new listing or order starts again from the first page, because a cursor is valid just
 * for the order it was read in.
 */
#include "thistorylistmodel.h"

#include "thistorystore.h"

namespace Quorvel::History {

THistoryListModel::THistoryListModel(THistoryStore &store, QObject *parent) : QAbstractTableModel(parent), store_(store)
{
}

void THistoryListModel::SetListing(const THistoryListing &listing)
{
    listing_ = listing;
    restart(pageSize_);
}

void THistoryListModel::Reload()
{
    // With 450 rows listed and pages of 200, 450 are read again; an empty list reads 200.
    restart(std::max(pageSize_, int(entries_.size())));
}

void THistoryListModel::restart(int rows)
{
    // From here on sort() reads at once instead of just storing the order.
    read_ = true;
    beginResetModel();
    entries_.clear();
    cursor_.reset();
    atEnd_ = false;
    entries_ = readPage(rows);
    endResetModel();
}

QList<THistoryEntry> THistoryListModel::readPage(int rows)
{
    THistoryCursor last;
    QList<THistoryEntry> page;
    try {
        page = store_.Page(listing_, cursor_, rows, &last);
    } catch (const std::exception &e) {
        // Ending the list keeps the view from asking for the failing page over and over; the rows
        // already read stay, and a Reload tries again.
        atEnd_ = true;
        if (onError_)
            onError_(e);
        return page;
    }
    // A short page is the last one. With 400 forms and pages of 200, a third, empty page finds the
    // end.
    atEnd_ = page.size() < rows;
    if (!page.isEmpty())
        cursor_ = last;
    return page;
}

bool THistoryListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !atEnd_;
}

void THistoryListModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // Read before the insertion is announced, as beginInsertRows needs the first and last new row:
    // 50 rows after 200 are 200 to 249.
    const QList<THistoryEntry> page = readPage(pageSize_);
    if (page.isEmpty())
        return;
    beginInsertRows(QModelIndex(), int(entries_.size()), int(entries_.size() + page.size() - 1));
    entries_ += page;
    endInsertRows();
}

int THistoryListModel::FetchUntil(qint64 id)
{
    // Kept across pages, so that no row is compared twice.
    qsizetype row = 0;
    for (;;) {
        for (; row < entries_.size(); ++row)
            if (entries_.at(row).Id == id)
                return int(row);
        if (!canFetchMore(QModelIndex()))
            return -1;
        fetchMore(QModelIndex());
    }
}

// Called by the view when a column's title is clicked.
void THistoryListModel::sort(int column, Qt::SortOrder order)
{
    THistoryListing listing = listing_;
    // Qt passes -1 for no sort column; the list then falls back to the issue time, newest first.
    listing.SortColumn = column >= 0 && column < ColumnCount ? THistoryColumn(column) : THistoryColumn::Issued;
    listing.Ascending = column >= 0 && order == Qt::AscendingOrder;
    if (!read_)
        listing_ = listing;
    else if (listing.SortColumn != listing_.SortColumn || listing.Ascending != listing_.Ascending)
        SetListing(listing);
}

QString THistoryListModel::Text(int row, int column) const
{
    // The number is cast, so the model's Column and THistoryColumn must keep the same order.
    return HistoryCellText(entries_.at(row), THistoryColumn(column));
}

int THistoryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
}

int THistoryListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant THistoryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= entries_.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: return Text(index.row(), index.column());
    case IdRole: return entries_.at(index.row()).Id;
    }
    return QVariant();
}

QVariant THistoryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case KindColumn: return tr("Kind");
    case SampleColumn: return tr("Sample name");
    case StemColumn: return tr("Form file");
    case IssuedColumn: return tr("Issued");
    case UserColumn: return tr("User");
    case CountedColumn: return tr("Counted");
    case MailColumn: return tr("Mail");
    }
    return QVariant();
}

} // namespace Quorvel::History
