/*
 * Narrows a source list to the rows that meet the kind, the mail state and the search text
 * together. Each setter stores its condition and refilters, which shows the result as a model
 * reset. The row test reads the source through cell(), which takes the text straight from the
 * history's list when the source is one.
 */
#include "thistoryfiltermodel.h"

#include "thistorylistmodel.h"

#include <QSignalBlocker>

namespace Quorvel::History {

void THistoryFilterModel::SetText(const QString &text)
{
    // A text of spaces alone thus filters nothing.
    text_ = text.trimmed();
    refilter();
}

void THistoryFilterModel::SetKind(const QString &kind)
{
    kind_ = kind;
    refilter();
}

void THistoryFilterModel::SetMail(const QString &mail)
{
    mail_ = mail;
    refilter();
}

// A new filter is shown as a new list: the view's row bookkeeping after a
// layout change costs far more than filtering a long history.
void THistoryFilterModel::refilter()
{
    beginResetModel();
    {
        // Holds back the proxy's own signals; it must be gone before endResetModel, whose signal
        // the views need.
        const QSignalBlocker quiet(this);
        invalidate();
    }
    endResetModel();
}

void THistoryFilterModel::setSourceModel(QAbstractItemModel *model)
{
    // Null for another kind of model; cell() then goes through the model's index.
    list_ = dynamic_cast<const THistoryListModel *>(model);
    QSortFilterProxyModel::setSourceModel(model);
}

QString THistoryFilterModel::cell(int row, int column, const QModelIndex &parent) const
{
    if (list_)
        return list_->Text(row, column);
    return sourceModel()->index(row, column, parent).data(Qt::DisplayRole).toString();
}

bool THistoryFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!kind_.isEmpty() && cell(sourceRow, KindColumn, sourceParent) != kind_)
        return false;
    if (!mail_.isEmpty() && cell(sourceRow, MailColumn, sourceParent) != mail_)
        return false;
    if (text_.isEmpty())
        return true;
    for (int column = 0; column < ColumnCount; ++column)
        if (cell(sourceRow, column, sourceParent).contains(text_, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace Quorvel::History
