#include "txpstab.h"

#include "tcataloguelists.h"
#include "ui_txpstab.h"

TXPSTab::TXPSTab(QWidget *parent) : TSampleTab(parent), ui(std::make_unique<Ui::TXPSTab>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TabSheet_XPS"));
}

TXPSTab::~TXPSTab() = default;

void TXPSTab::SetCatalogues(const Quorvel::TCatalogueLists &)
{
}
