/*
 * Fills the about dialog in two steps: the constructor sets the icon, the product name and the
 * button, and each show by the program reads the version resource into the labels and the public
 * version fields.
 */
#include "taboutbox.h"

#include "tappsiteconfig.h"
#include "ui_taboutbox.h"

#include <QApplication>
#include <QShowEvent>
#include <QStyle>

namespace Quorvel::App {

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TAboutBox>())
{
    ui->setupUi(this);
    setFixedSize(357, 209);
    const QIcon icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                           : QApplication::windowIcon();
    ui->ProgramIcon->setPixmap(icon.pixmap(64, 64));
    const QString institute = TAppSiteConfig::InstituteName();
    // The line break goes in only together with an institute name, so a missing one leaves no
    // empty second line.
    ui->ProductName->setText(Quorvel::VersionResource::Program().ProductName + (institute.isEmpty() ? QString() : u'\n' + institute));
    ui->mmoComments->viewport()->setAutoFillBackground(false);
    connect(ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);
    ui->OKButton->setFocus();
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window,
    // and need no new reading.
    if (!event->spontaneous())
        ReadVersionInfo();
    ui->OKButton->setFocus();
}

Quorvel::IVersion TAboutBox::ReadVersionInfo()
{
    return ReadVersionInfo(Quorvel::VersionResource::Program());
}

Quorvel::IVersion TAboutBox::ReadVersionInfo(const Quorvel::VersionResource &resource)
{
    ui->lblVersion->setText(QStringLiteral("Version ") + resource.FixedFileVersion());
    ui->lblCopyRight->setText(resource.LegalCopyright);
    // Without clearing, each further reading would append the comments once more.
    ui->mmoComments->clear();
    ui->mmoComments->appendPlainText(resource.Comments);
    const Quorvel::IVersion v = resource.ToIVersion();
    Major = v.Major;
    Minor = v.Minor;
    Build = v.Build;
    Release = v.Release;
    FileVersion = v.FileVersion;
    return v;
}

} // namespace Quorvel::App
