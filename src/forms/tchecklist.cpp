/*
 * Turns the check marks of a list widget into a selection text and a count. Every change the user
 * or SetChecked makes arrives through itemChanged in update(), which tests the refused rows, then
 * the limit, stores the result and emits Changed. Changes made by the class itself run with the
 * list's signals blocked, so that update() does not call itself.
 */
#include "tchecklist.h"

#include "messages.h"
#include "tinputmarks.h"
#include "tsamplerules.h"

#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>

namespace Quorvel::Forms {

using Quorvel::Issuing::TSampleRules;

TCheckList::TCheckList(QListWidget *list, int limit, QString limitText, bool required)
    : QObject(list), list_(list), limit_(limit), limitText_(std::move(limitText)), required_(required)
{
    connect(list_, &QListWidget::itemChanged, this, &TCheckList::itemChanged);
    TInputMarks::MarkText(list_, required_);
}

void TCheckList::SetItems(const QStringList &captions)
{
    {
        // Each new item's check state would otherwise set off update() on a half-filled list; one
        // call at the end does it all.
        const QSignalBlocker blocker(list_);
        list_->clear();
        for (const QString &caption : captions) {
            auto *item = new QListWidgetItem(caption, list_);
            item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    // As wide as its longest caption with the check box and a scroll bar:
    // no caption is cut and the list never scrolls sideways.
    list_->setMinimumWidth(list_->sizeHintForColumn(0) + 2 * list_->frameWidth()
                           + list_->verticalScrollBar()->sizeHint().width());
    update();
}

void TCheckList::SetRefusedRows(const QList<bool> &refused, const QString &message)
{
    // Only stored here; the rows take effect at the next update().
    refused_ = refused;
    refusedText_ = message;
}

QStringList TCheckList::Captions() const
{
    QStringList captions;
    for (int i = 0; i < list_->count(); ++i)
        captions << list_->item(i)->text();
    return captions;
}

bool TCheckList::IsChecked(int row) const
{
    // A row outside the list counts as unchecked.
    return row >= 0 && row < list_->count() && list_->item(row)->checkState() == Qt::Checked;
}

QList<int> TCheckList::CheckedRows() const
{
    QList<int> rows;
    for (int i = 0; i < list_->count(); ++i)
        if (IsChecked(i))
            rows << i;
    return rows;
}

void TCheckList::SetChecked(int row, bool checked)
{
    if (row >= 0 && row < list_->count())
        list_->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TCheckList::UncheckAll()
{
    uncheckSilently();
    update();
}

void TCheckList::uncheckSilently()
{
    const QSignalBlocker blocker(list_);
    for (int i = 0; i < list_->count(); ++i)
        list_->item(i)->setCheckState(Qt::Unchecked);
}

bool TCheckList::refusedRowChecked() const
{
    // Rows beyond the end of refused_ are allowed: with two entries and five items, rows 2 to 4
    // are not refused.
    for (int i = 0; i < list_->count() && i < refused_.size(); ++i)
        if (refused_.at(i) && IsChecked(i))
            return true;
    return false;
}

void TCheckList::itemChanged(QListWidgetItem *)
{
    update();
}

void TCheckList::update()
{
    if (refusedRowChecked()) {
        uncheckSilently();
        Quorvel::Messages::Show(QStringLiteral("Error"), refusedText_, Quorvel::MessageKind::Error);
    }
    // Read after the refused check, so a list just emptied there goes on as an empty selection and
    // its limit message does not follow.
    QList<bool> checked;
    for (int i = 0; i < list_->count(); ++i)
        checked << (list_->item(i)->checkState() == Qt::Checked);
    const TSampleRules::TSelection selection = TSampleRules::Select(Captions(), checked, limit_);
    if (selection.OverLimit) {
        uncheckSilently();
        Quorvel::Messages::Show(QStringLiteral("Error"), limitText_, Quorvel::MessageKind::Error);
    }
    // The selection was worked out before any unchecking for the limit, so these are Select's
    // values for that choice, not a recount of the list.
    text_ = selection.Text;
    count_ = selection.Count;
    TInputMarks::MarkText(list_, required_ && count_ == 0);
    // Last, so that listeners find the new text and count.
    emit Changed();
}

} // namespace Quorvel::Forms
