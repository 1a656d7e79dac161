#include "tchntab.h"

#include "tcataloguelists.h"
#include "ui_tchntab.h"

TCHNTab::TCHNTab(QWidget *parent) : TSampleTab(parent), ui(std::make_unique<Ui::TCHNTab>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TabSheet_CHN"));
}

TCHNTab::~TCHNTab() = default;

void TCHNTab::SetCatalogues(const Quorvel::TCatalogueLists &)
{
}
