/*
 * Treats the radio buttons of a box as one numbered choice, marks the box while a required choice
 * is open and reports changes through one signal.
 */
#include "tradiogroup.h"

#include "tinputmarks.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>

namespace Quorvel::Forms {

TRadioGroup::TRadioGroup(QGroupBox *box, bool required)
    : QObject(box), box_(box), required_(required), group_(new QButtonGroup(this))
{
    items_ = box_->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
    for (int i = 0; i < items_.size(); ++i)
        group_->addButton(items_.at(i), i);
    // The button switched off by a new choice also reports here; ignoring it gives one update per
    // choice.
    connect(group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            update();
    });
    TInputMarks::MarkArea(box_, required_);
}

QStringList TRadioGroup::Items() const
{
    QStringList texts;
    for (const QRadioButton *item : items_)
        texts << item->text();
    return texts;
}

int TRadioGroup::ItemIndex() const
{
    return group_->checkedId();
}

// An index outside the items clears the choice. Clicked is sent only on a real change, so choosing
// the current item again or clearing an empty group stays silent.
void TRadioGroup::SetItemIndex(int index)
{
    if (index >= 0 && index < items_.size()) {
        items_.at(index)->setChecked(true);
        return;
    }
    if (ItemIndex() < 0)
        return;
    // An exclusive group cannot be emptied; switch that off while clearing.
    group_->setExclusive(false);
    for (QRadioButton *item : std::as_const(items_))
        item->setChecked(false);
    group_->setExclusive(true);
    // Switching buttons off does not reach update through the handler, so it is called here.
    update();
}

void TRadioGroup::update()
{
    TInputMarks::MarkArea(box_, required_ && ItemIndex() < 0);
    emit Clicked();
}

} // namespace Quorvel::Forms
