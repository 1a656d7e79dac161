#include "tfrmdbedit.h"

#include "ui_tfrmdbedit.h"

TfrmDBEdit::TfrmDBEdit(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmDBEdit>())
{
    ui->setupUi(this);
}

TfrmDBEdit::~TfrmDBEdit() = default;

void TfrmDBEdit::OpenEditorConnection(const QString &server, const QString &database)
{
    data_.OpenEditorConnection(server, database);
    if (!server.isEmpty())
        ui->lblConnection->setText(QStringLiteral("%1:%2").arg(data_.ServerName(), data_.DatabaseName()));
}
