#include "tmstab.h"

#include "tcataloguelists.h"
#include "ui_tmstab.h"

TMSTab::TMSTab(QWidget *parent) : TSampleTab(parent), ui(std::make_unique<Ui::TMSTab>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TabSheet_MS"));
    ui->edFormula->setToolTip(QStringLiteral("enter empirical formula; parenthesis are allowed, i.e. '(C12H22O11)2'\n"
                                             "enter ^ and isotope no for special isotopes"));
    ui->lblFormula->setToolTip(QStringLiteral("E.g. C12H22O11, interpretation is case sensitive!"));
}

TMSTab::~TMSTab() = default;

void TMSTab::SetCatalogues(const Quorvel::TCatalogueLists &)
{
}

void TMSTab::ApplySampleReturnRule(SampleReturn rule)
{
    switch (rule) {
    case SampleReturn::PracticalCourse:
        ui->cbSampleReturn->setVisible(false);
        ui->cbSampleReturn->setChecked(false);
        ui->lblNoSampleReturn->setVisible(true);
        ui->lblNoSampleReturn->setToolTip(QStringLiteral("No sample return available for practical courses!"));
        break;
    case SampleReturn::Internal:
        ui->cbSampleReturn->setVisible(true);
        ui->lblNoSampleReturn->setVisible(false);
        break;
    case SampleReturn::External:
        ui->cbSampleReturn->setVisible(false);
        ui->cbSampleReturn->setChecked(false);
        ui->lblNoSampleReturn->setVisible(true);
        ui->lblNoSampleReturn->setToolTip(QStringLiteral("No sample return available for external users!"));
        break;
    }
}
