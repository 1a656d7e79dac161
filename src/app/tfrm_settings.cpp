/*
 * Shows two text fields and closes with accept or reject; nothing is stored here, so the caller
 * reads the fields after an accepted run.
 */
#include "tfrm_settings.h"

#include "ui_tfrm_settings.h"

namespace Quorvel::App {

Tfrm_Settings::Tfrm_Settings(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::Tfrm_Settings>())
{
    ui->setupUi(this);
    setFixedSize(382, 194);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

Tfrm_Settings::~Tfrm_Settings() = default;

// Call before each showing: otherwise text typed in a cancelled run stays in the fields.
void Tfrm_Settings::SetServer(const QString &server, const QString &database)
{
    ui->edServer->setText(server);
    ui->edDBName->setText(database);
}

QString Tfrm_Settings::Server() const
{
    return ui->edServer->text();
}

QString Tfrm_Settings::DatabaseName() const
{
    return ui->edDBName->text();
}

} // namespace Quorvel::App
