#pragma once

#include "tsampletab.h"

#include <memory>

namespace Ui {
class TCHNTab;
}

// The "CHN Elemental Analysis" tab page.
class TCHNTab : public TSampleTab
{
    Q_OBJECT

public:
    explicit TCHNTab(QWidget *parent = nullptr);
    ~TCHNTab() override;

    void SetCatalogues(const Quorvel::TCatalogueLists &lists) override;

private:
    std::unique_ptr<Ui::TCHNTab> ui;
};
