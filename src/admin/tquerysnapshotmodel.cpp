/*
 * Keeps a copy of a query's records in memory and serves it as a flat table of text. Load fills
 * the copy and Clear empties it; data maps a column to its field name and gets the cell through
 * Text, which RowOf uses too, so searching and showing see the same text.
 */
#include "tquerysnapshotmodel.h"

#include "tquery.h"

namespace Quorvel::Admin {

TQuerySnapshotModel::TQuerySnapshotModel(QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), columns_(std::move(columns))
{
}

void TQuerySnapshotModel::Load(Db::TQuery &query)
{
    // The reset pair makes attached views drop their indexes, so rows_ may change only between the
    // two calls.
    beginResetModel();
    rows_.clear();
    // When First returns false, the model ends up without rows.
    for (bool more = query.First(); more; more = query.Next())
        rows_ << query.Record();
    endResetModel();
}

void TQuerySnapshotModel::Clear()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}

QString TQuerySnapshotModel::Text(int row, const QString &field) const
{
    // A row of -1 from RowOf yields an empty text here instead of an invalid access.
    if (row < 0 || row >= rows_.size())
        return QString();
    return Db::TQuery::ValueText(rows_.at(row).value(field));
}

int TQuerySnapshotModel::RowOf(const QString &field, const QString &text) const
{
    for (int row = 0; row < rows_.size(); ++row)
        if (Text(row, field) == text)
            return row;
    return -1;
}

int TQuerySnapshotModel::ColumnOf(const QString &field) const
{
    for (int column = 0; column < columns_.size(); ++column)
        if (columns_.at(column).Field == field)
            return column;
    return -1;
}

int TQuerySnapshotModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

int TQuerySnapshotModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TQuerySnapshotModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return Text(index.row(), columns_.at(index.column()).Field);
}

QVariant TQuerySnapshotModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns_.size())
        return columns_.at(section).Title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace Quorvel::Admin
