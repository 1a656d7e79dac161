#pragma once

#include <QSortFilterProxyModel>

namespace Quorvel::History {

class THistoryListModel;

// The history list as shown: rows whose kind and mail state match the
// chosen ones (empty: any) and that hold the search text in any column.
class THistoryFilterModel : public QSortFilterProxyModel
{
public:
    enum Column { KindColumn, SampleColumn, StemColumn, IssuedColumn, UserColumn, CountedColumn, MailColumn, ColumnCount };

    using QSortFilterProxyModel::QSortFilterProxyModel;

    void SetText(const QString &text);
    void SetKind(const QString &kind);
    void SetMail(const QString &mail);
    void setSourceModel(QAbstractItemModel *model) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    void refilter();
    QString cell(int row, int column, const QModelIndex &parent) const;

    const THistoryListModel *list_ = nullptr; // the source, read directly when it is the history's list
    QString text_;
    QString kind_;
    QString mail_;
};

} // namespace Quorvel::History
