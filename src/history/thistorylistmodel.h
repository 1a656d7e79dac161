#pragma once

#include "thistoryentry.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace Quorvel::History {

// The kept forms as the history window lists them: one row per entry, the
// cells made from the entries when they are asked for, so that a long
// history costs one list and no item per cell.
class THistoryListModel : public QAbstractTableModel
{
public:
    enum Column { KindColumn, SampleColumn, StemColumn, IssuedColumn, UserColumn, CountedColumn, MailColumn, ColumnCount };
    static constexpr int SortRole = Qt::UserRole; // lower-case text; the time for "Issued"
    static constexpr int IdRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    void SetEntries(QList<THistoryEntry> entries);
    const THistoryEntry &Entry(int row) const { return entries_.at(row); }

    // The text a cell shows.
    QString Text(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<THistoryEntry> entries_;
    QStringList issuedTexts_; // local time, made once: the filter reads them on every keystroke
};

} // namespace Quorvel::History
