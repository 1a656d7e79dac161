#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QSqlRecord>

namespace Quorvel::Db {
class TQuery;
}

namespace Quorvel::Admin {

// The rows of a query, read once, shown read-only under column titles of our
// own. Lists and lookup combos show it; it does not follow the query later.
class TQuerySnapshotModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column {
        QString Field;
        QString Title;
    };

    explicit TQuerySnapshotModel(QList<Column> columns, QObject *parent = nullptr);

    // Reads every row of the open query, from the first.
    void Load(Db::TQuery &query);
    void Clear();

    QString Text(int row, const QString &field) const;
    // The first row whose field holds the text, -1 when none does.
    int RowOf(const QString &field, const QString &text) const;
    int ColumnOf(const QString &field) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<Column> columns_;
    QList<QSqlRecord> rows_;
};

} // namespace Quorvel::Admin
