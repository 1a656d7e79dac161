/*
 * Keeps the OK button of a request dialog disabled until the box is ticked and the value field
 * holds text. Every change of either widget, and each fresh showing, ends in updateOk, the one
 * place that sets the button. The caller reads MzText after the dialog has closed.
 */
#include "tfrmstructinfo.h"

#include "ui_tfrmstructinfo.h"

#include <QEvent>
#include <QShowEvent>

namespace Quorvel::Forms {

TfrmStructInfo::TfrmStructInfo(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmStructInfo>())
{
    ui->setupUi(this);
    setFixedSize(size());
    // The customised hints leave a title bar without a close button, so the dialog is left by its
    // buttons or the keyboard.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    connect(ui->cbUnderstand, &QCheckBox::toggled, this, [this] { cbUnderstandClick(); });
    connect(ui->mzValue, &QLineEdit::textChanged, this, [this] { mzValueChange(); });
    connect(ui->BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    // The long acknowledgement wraps in a label; clicking it ticks the box.
    ui->lblUnderstand->installEventFilter(this);
}

bool TfrmStructInfo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->lblUnderstand && event->type() == QEvent::MouseButtonRelease)
        ui->cbUnderstand->toggle();
    return QDialog::eventFilter(watched, event);
}

TfrmStructInfo::~TfrmStructInfo() = default;

QString TfrmStructInfo::MzText() const
{
    return ui->mzValue->text();
}

void TfrmStructInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // resetting then would drop a tick already made.
    if (!event->spontaneous())
        FormShow();
}

void TfrmStructInfo::FormShow()
{
    ui->cbUnderstand->setChecked(false);
    updateOk();
}

void TfrmStructInfo::cbUnderstandClick()
{
    updateOk();
}

void TfrmStructInfo::mzValueChange()
{
    updateOk();
}

void TfrmStructInfo::updateOk()
{
    // The text is trimmed, so an entry of blanks alone keeps OK disabled.
    ui->BitBtnOk->setEnabled(ui->cbUnderstand->isChecked() && !ui->mzValue->text().trimmed().isEmpty());
}

} // namespace Quorvel::Forms
