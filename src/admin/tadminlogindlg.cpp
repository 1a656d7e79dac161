/*
 * Asks for user name and password and passes them to CheckUserMethod until one attempt succeeds or
 * the limit is reached. Success accepts the dialog, the last refusal rejects it. The attempt count
 * belongs to one opening, so a dialog that is kept and shown again starts afresh.
 */
#include "tadminlogindlg.h"

#include "messages.h"
#include "ui_tadminlogindlg.h"

#include <QShowEvent>

namespace Quorvel::Admin {

TAdminLoginDlg::TAdminLoginDlg(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TAdminLoginDlg>())
{
    ui->setupUi(this);
    connect(ui->OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TAdminLoginDlg::~TAdminLoginDlg() = default;

void TAdminLoginDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, such as on restoring a minimised window, and
    // must not reset the count.
    if (event->spontaneous())
        return;
    attempts_ = 0;
    ui->edPassword->clear();
    (ui->edUserName->text().isEmpty() ? ui->edUserName : ui->edPassword)->setFocus();
}

void TAdminLoginDlg::OKBtnClick()
{
    ++attempts_;
    // An unset CheckUserMethod counts as a refusal.
    const bool valid = CheckUserMethod && CheckUserMethod(ui->edUserName->text(), ui->edPassword->text());
    ui->edPassword->clear();
    if (valid) {
        accept();
        return;
    }
    // With MaxAttempts 3, the third refusal gives 3 < 3, so no retry is offered.
    const bool again = attempts_ < MaxAttempts;
    Quorvel::Messages::Show(windowTitle(),
                            again ? QStringLiteral("%1 Please try again.").arg(QString::fromLatin1(Refusal))
                                  : QString::fromLatin1(Refusal),
                            Quorvel::MessageKind::Error);
    if (!again) {
        reject();
        return;
    }
    ui->edPassword->setFocus();
}

} // namespace Quorvel::Admin
