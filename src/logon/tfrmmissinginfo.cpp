#include "tfrmmissinginfo.h"

#include "messages.h"
#include "ttypedinputlimit.h"
#include "ui_tfrmmissinginfo.h"

namespace Quorvel::Logon {

TfrmMissingInfo::TfrmMissingInfo(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmMissingInfo>())
{
    ui->setupUi(this);
    setFixedSize(339, 192);
    // No title-bar buttons: during logon the dialog is left only with valid values.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The limits hold for typing; the current values are shown whole, so
    // that confirming or cancelling never shortens them.
    new TTypedInputLimit(ui->edPhone, PhoneLength, QRegularExpression(QStringLiteral("[0-9]")));
    new TTypedInputLimit(ui->edMail, MailLength);
    new TTypedInputLimit(ui->edMail2, MailLength);
    // Both buttons validate; the cancel button closes with "cancel" only when
    // the values are not acceptable.
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] {
        btnOKClick();
        if (result() != QDialog::Accepted) {
            closingByCancel_ = true;
            reject();
            closingByCancel_ = false;
        }
    });
}

TfrmMissingInfo::~TfrmMissingInfo() = default;

void TfrmMissingInfo::reject()
{
    if (closingByCancel_)
        QDialog::reject();
    else if (!ui->btnCancel->isHidden())
        ui->btnCancel->click();
}

QString TfrmMissingInfo::EMail() const
{
    return ui->edMail->text();
}

QString TfrmMissingInfo::Phone() const
{
    return ui->edPhone->text();
}

void TfrmMissingInfo::SetValues(const QString &email, const QString &phone)
{
    ui->edMail->setText(email);
    ui->edMail2->setText(email);
    ui->edPhone->setText(phone);
}

void TfrmMissingInfo::SetCancelVisible(bool visible)
{
    ui->btnCancel->setVisible(visible);
}

void TfrmMissingInfo::SetAskSupervisor(bool visible)
{
    ui->lblAskSupervisor->setVisible(visible);
}

void TfrmMissingInfo::btnOKClick()
{
    setResult(QDialog::Rejected);
    ContactChanged = ui->edPhone->text() != OriginalPhone || ui->edMail->text() != OriginalEMail;
    if (ui->edMail->text() != ui->edMail2->text() || ui->edMail->text().isEmpty()) {
        Quorvel::Messages::Show(QStringLiteral("Error"), QStringLiteral("Mail Addresses are not identical or empty!"),
                                Quorvel::MessageKind::Error);
        return;
    }
    if (ui->edPhone->text().isEmpty()) {
        Quorvel::Messages::Show(QStringLiteral("Error"), QStringLiteral("Please enter a phone number!"),
                                Quorvel::MessageKind::Error);
        return;
    }
    accept();
}

} // namespace Quorvel::Logon
