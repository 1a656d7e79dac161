/*
 * Collects a NameID and a surname, or a practical course in place of the surname, and lets a
 * callback decide whether the dialog closes. OKBtnClick stores the entered values, reports the
 * course mode and then acts on the attempt's result. CheckUserMethod has to be set before OK is
 * pressed, while the mode callback may be left empty.
 */
#include "tquorvellogondlg.h"

#include "orderlystop.h"
#include "ui_tquorvellogondlg.h"

#include <QApplication>
#include <QShowEvent>
#include <QStyle>

namespace Quorvel::Logon {

TQuorvelLogonDlg::TQuorvelLogonDlg(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TQuorvelLogonDlg>())
{
    ui->setupUi(this);
    setFixedSize(391, 189);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint
                   | Qt::WindowCloseButtonHint);
    const QIcon icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                           : QApplication::windowIcon();
    ui->imIcon->setPixmap(icon.pixmap(48, 48));
    connect(ui->cbPractCourse, &QCheckBox::toggled, this, [this] { cbPractCourseClick(); });
    connect(ui->OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TQuorvelLogonDlg::~TQuorvelLogonDlg() = default;

bool TQuorvelLogonDlg::RememberMe() const
{
    return ui->cbRemember->isChecked();
}

bool TQuorvelLogonDlg::PracticalCourse() const
{
    return ui->cbPractCourse->isChecked();
}

void TQuorvelLogonDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising;
    // skipping them leaves the focus where the user had it.
    if (!event->spontaneous())
        FormShow();
}

void TQuorvelLogonDlg::FormShow()
{
    ui->edSurname->setFocus();
}

void TQuorvelLogonDlg::cbPractCourseClick()
{
    const bool course = ui->cbPractCourse->isChecked();
    // The surname is only disabled, not cleared, so it is still there when the box is unchecked.
    ui->edSurname->setEnabled(!course);
    ui->lblSurname->setEnabled(!course);
    ui->lblNameID->setText(course ? QStringLiteral("Enter NameID of your supervisor") : QStringLiteral("Enter your NameID"));
    ui->lblHint->setText(course ? QStringLiteral("Login with the NameID of your supervisor to use this Program!")
                                : QStringLiteral("Login with your Surname and NameID to use this Program!"));
}

void TQuorvelLogonDlg::OKBtnClick()
{
    nameID_ = ui->edNameID->text();
    const bool course = ui->cbPractCourse->isChecked();
    // The logon session compares the name in upper case, so this spelling selects the practical
    // course; text left in the disabled surname edit is ignored.
    name_ = course ? QStringLiteral("Praktikum") : ui->edSurname->text();
    // Runs before the check, so the receiver knows the course mode by the time CheckUserMethod is
    // called.
    if (PracticalCourseModeChanged)
        PracticalCourseModeChanged(course);
    if (!CheckUserMethod)
        Quorvel::OrderlyStop::Request(QStringLiteral("No CheckUserMethod - Program must exit!"), QStringLiteral("SEVERE ERROR"));
    switch (CheckUserMethod(name_, nameID_)) {
    case TLogonSession::TAttempt::Accepted: accept(); break;
    case TLogonSession::TAttempt::GiveUp: reject(); break;
    case TLogonSession::TAttempt::TryAgain: break; // the entered texts stay
    }
}

} // namespace Quorvel::Logon
