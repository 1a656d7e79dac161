#pragma once

#include "tsampletab.h"

#include <memory>

namespace Ui {
class TMSTab;
}

// The "Mass Spectrometry" tab page. Holds what the main window's start-up
// touches so far: the formula field's hints and the sample-return rule.
class TMSTab : public TSampleTab
{
    Q_OBJECT

public:
    explicit TMSTab(QWidget *parent = nullptr);
    ~TMSTab() override;

    void SetCatalogues(const Quorvel::TCatalogueLists &lists) override;

    enum class SampleReturn { PracticalCourse, Internal, External };
    void ApplySampleReturnRule(SampleReturn rule);

private:
    std::unique_ptr<Ui::TMSTab> ui;
};
