/*
 * Shows a group query in a two-column drop-down, full name and code, and answers with the code of
 * the chosen row. The rows are a snapshot held by groups_, so the query is needed only during
 * Load(). loading_ is shared by Load() and ClearSelection() to keep their index changes from being
 * announced.
 */
#include "tgrouplookupcombo.h"

#include "tquery.h"
#include "tquerysnapshotmodel.h"

#include <QHeaderView>
#include <QTableView>

namespace Quorvel::Admin {

TGroupLookupCombo::TGroupLookupCombo(QWidget *parent)
    : QComboBox(parent),
      groups_(new TQuerySnapshotModel({{QStringLiteral("FULLTEXT"), QStringLiteral("Group")},
                                       {QStringLiteral("GROUP"), QStringLiteral("Code")}},
                                      this))
{
    auto *view = new QTableView(this);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setShowGrid(false);
    view->setWordWrap(false);
    // The model is set before the view, so that the table view is attached to groups_ and not to
    // the combo's default model.
    setModel(groups_);
    setView(view);
    setModelColumn(0);
    setMaxVisibleItems(20);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(24);
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!loading_)
            emit GroupChanged(CurrentGroup());
    });
}

void TGroupLookupCombo::Load(Db::TQuery &groups)
{
    const QString selected = CurrentGroup();
    loading_ = true;
    groups_->Load(groups);
    // The choice is found again by code, because its row number may differ in the new list. A code
    // that has gone gives no selection, also without a signal.
    setCurrentIndex(groups_->RowOf(QStringLiteral("GROUP"), selected));
    loading_ = false;
    auto *table = static_cast<QTableView *>(view());
    table->resizeColumnsToContents();
    table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    table->setMinimumWidth(table->columnWidth(0) + table->columnWidth(1) + 24);
}

QString TGroupLookupCombo::CurrentGroup() const
{
    return groups_->Text(currentIndex(), QStringLiteral("GROUP"));
}

void TGroupLookupCombo::SetCurrentGroup(const QString &code)
{
    setCurrentIndex(groups_->RowOf(QStringLiteral("GROUP"), code));
}

void TGroupLookupCombo::ClearSelection()
{
    loading_ = true;
    setCurrentIndex(-1);
    loading_ = false;
}

QStringList TGroupLookupCombo::Codes() const
{
    QStringList codes;
    for (int row = 0; row < groups_->rowCount(); ++row)
        codes << groups_->Text(row, QStringLiteral("GROUP"));
    return codes;
}

} // namespace Quorvel::Admin
