#pragma once

#include "tsamplenamefield.h"

#include <QLineEdit>
#include <QWidget>

namespace Quorvel::Db {
struct TCatalogueLists;
}
namespace Quorvel::Logon {
struct TUserContext;
}

namespace Quorvel::Forms {

class TFormIssuingService;

// What every sample tab receives from the main window: the run's user
// context, the issuing service for its create button, the catalogues that
// fill its choice lists and the start of its sample name.
class TSampleTab : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    void SetContext(Logon::TUserContext *context) { context_ = context; }
    void SetIssuingService(TFormIssuingService *service) { issuing_ = service; }
    virtual void SetCatalogues(const Db::TCatalogueLists &lists) = 0;
    // The sample name starts anew with the user's NameID and "-".
    void SetSampleNamePrefix(const QString &prefix)
    {
        if (sampleName_)
            sampleName_->Edit()->setText(prefix);
    }

protected:
    // Read by every tab; the MS and CHN tabs write the formula text they
    // evaluated, the MS tab the practical-course mode.
    Logon::TUserContext *context_ = nullptr;
    TFormIssuingService *issuing_ = nullptr;
    TSampleNameField *sampleName_ = nullptr; // made by the tab
};

} // namespace Quorvel::Forms
