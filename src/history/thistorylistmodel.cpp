#include "thistorylistmodel.h"

namespace Quorvel::History {

void THistoryListModel::SetEntries(QList<THistoryEntry> entries)
{
    beginResetModel();
    entries_ = std::move(entries);
    issuedTexts_.clear();
    issuedTexts_.reserve(entries_.size());
    for (const THistoryEntry &entry : entries_)
        issuedTexts_ << entry.IssuedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    endResetModel();
}

QString THistoryListModel::Text(int row, int column) const
{
    const THistoryEntry &entry = entries_.at(row);
    switch (column) {
    case KindColumn: return Issuing::FormKindName(entry.Kind);
    case SampleColumn: return entry.SampleName;
    case StemColumn: return entry.FileStem;
    case IssuedColumn: return issuedTexts_.at(row);
    case UserColumn: return entry.NameID;
    case CountedColumn: return CountStateText(entry.Count);
    case MailColumn: return MailStateText(entry.Mail);
    }
    return QString();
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
    case SortRole:
        return index.column() == IssuedColumn ? QVariant(entries_.at(index.row()).IssuedAt)
                                              : QVariant(Text(index.row(), index.column()).toLower());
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
