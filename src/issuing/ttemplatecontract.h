#pragma once

#include "tformdata.h"
#include "treporttemplate.h"

#include <QList>

namespace Quorvel::Issuing {

// The objects a form's template must offer under their names and kinds.
class TTemplateContract
{
public:
    struct TEntry {
        QString Name;
        Report::TObjectKind Kind;
    };

    static QList<TEntry> Objects(TFormKind kind);
    // Entries missing from the template, or present with another kind.
    static QList<TEntry> Missing(const Report::TReportTemplate &report, TFormKind kind);
};

} // namespace Quorvel::Issuing
