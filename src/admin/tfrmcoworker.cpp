#include "tfrmcoworker.h"

#include "ui_tfrmcoworker.h"

TfrmCoworker::TfrmCoworker(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmCoworker>())
{
    ui->setupUi(this);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmCoworker::~TfrmCoworker() = default;
