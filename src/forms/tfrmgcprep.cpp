/*
 * Holds the user at a reminder until its box is checked: the box enables the OK button, and reject
 * applies the same condition to Escape.
 */
#include "tfrmgcprep.h"

#include "ui_tfrmgcprep.h"

namespace Quorvel::Forms {

TfrmGCPrep::TfrmGCPrep(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmGCPrep>())
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    connect(ui->cbUnderstand, &QCheckBox::toggled, this, [this] { cbUnderstandClick(); });
    connect(ui->BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmGCPrep::~TfrmGCPrep() = default;

void TfrmGCPrep::SetPreparationPage(const QString &url)
{
    // Both values go in with one arg call: with chained calls, a "%2F" inside the address would be
    // taken for the placeholder %2. Escaping keeps quotes and ampersands from breaking the
    // attribute.
    ui->lblPreparationLink->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                                        .arg(url.toHtmlEscaped(),
                                             QStringLiteral("Please read information about sample preparation and submission!")));
}

void TfrmGCPrep::reject()
{
    // Escape closes the reminder only once it has been acknowledged.
    if (ui->cbUnderstand->isChecked())
        QDialog::reject();
}

void TfrmGCPrep::cbUnderstandClick()
{
    ui->BitBtnOk->setEnabled(ui->cbUnderstand->isChecked());
}

} // namespace Quorvel::Forms
