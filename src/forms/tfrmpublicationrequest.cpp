/*
 * Makes the user pick one of three answers before OK becomes available. Each showing starts with
 * no choice; a toggled button runs RadioGroup1Click, which enables OK from ItemIndex, and the
 * caller can read that same index after the dialog closes.
 */
#include "tfrmpublicationrequest.h"

#include "ui_tfrmpublicationrequest.h"

#include <QButtonGroup>
#include <QShowEvent>

namespace Quorvel::Forms {

TfrmPublicationRequest::TfrmPublicationRequest(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmPublicationRequest>())
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    for (QRadioButton *item : {ui->RadioGroup1_Item0, ui->RadioGroup1_Item1, ui->RadioGroup1_Item2})
        connect(item, &QRadioButton::toggled, this, [this] { RadioGroup1Click(); });
    connect(ui->BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmPublicationRequest::~TfrmPublicationRequest() = default;

int TfrmPublicationRequest::ItemIndex() const
{
    // The array order fixes the index: with only the second button checked the result is 1.
    const QRadioButton *items[] = {ui->RadioGroup1_Item0, ui->RadioGroup1_Item1, ui->RadioGroup1_Item2};
    for (int i = 0; i < 3; ++i)
        if (items[i]->isChecked())
            return i;
    return -1;
}

void TfrmPublicationRequest::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmPublicationRequest::FormShow()
{
    // Radio buttons of one parent are exclusive; switch that off to clear them.
    for (QRadioButton *item : {ui->RadioGroup1_Item0, ui->RadioGroup1_Item1, ui->RadioGroup1_Item2}) {
        item->setAutoExclusive(false);
        item->setChecked(false);
        item->setAutoExclusive(true);
    }
    // Needed even after the toggled signals above: when no button was checked, none is emitted and
    // OK would keep its earlier state.
    ui->BitBtnOk->setEnabled(false);
}

void TfrmPublicationRequest::RadioGroup1Click()
{
    ui->BitBtnOk->setEnabled(ItemIndex() >= 0);
}

} // namespace Quorvel::Forms
