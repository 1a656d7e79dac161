/*
 * Shows the old and the new version beside a link to the download page; SetVersions fills in the
 * two labels, and the buttons end the dialog as accepted or rejected.
 */
#include "tfrmupdate.h"

#include "tappsiteconfig.h"
#include "ui_tfrmupdate.h"

TfrmUpdate::TfrmUpdate(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmUpdate>())
{
    ui->setupUi(this);
    setFixedSize(406, 223);
    // With CustomizeWindowHint the default title bar hints are dropped, so each wanted one is
    // listed.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    const QString page = TAppSiteConfig::DownloadPage();
    ui->lblLink->setText(TAppSiteConfig::LinkText(page, page));
    connect(ui->btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmUpdate::~TfrmUpdate() = default;

void TfrmUpdate::SetVersions(const QString &oldVersion, const QString &newVersion)
{
    ui->lbl_oldVersion->setText(oldVersion);
    ui->lbl_newVersion->setText(newVersion);
}
