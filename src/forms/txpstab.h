#pragma once

#include "tsampletab.h"

#include <memory>

namespace Ui {
class TXPSTab;
}

// The "XPS Analysis" tab page.
class TXPSTab : public TSampleTab
{
    Q_OBJECT

public:
    explicit TXPSTab(QWidget *parent = nullptr);
    ~TXPSTab() override;

    void SetCatalogues(const Quorvel::TCatalogueLists &lists) override;

private:
    std::unique_ptr<Ui::TXPSTab> ui;
};
