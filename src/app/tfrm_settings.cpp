#include "tfrm_settings.h"

#include "ui_tfrm_settings.h"

Tfrm_Settings::Tfrm_Settings(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::Tfrm_Settings>())
{
    ui->setupUi(this);
    setFixedSize(382, 194);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

Tfrm_Settings::~Tfrm_Settings() = default;
