#pragma once

#include "tformdata.h"
#include "tformmailer.h"

#include <optional>

namespace Quorvel::Issuing {

struct TOrganisationSettings;

// Which issued forms go to a department's mailbox, and to which one: the
// window, the history and the command line all ask here.
class TMailDecision
{
public:
    // The department that receives forms of the kind; none for XPS forms.
    static std::optional<Mail::TDepartment> Department(TFormKind kind);
    static bool IsMailed(TFormKind kind) { return Department(kind).has_value(); }
    // The organisation's switch for the kind's department is on.
    static bool SwitchOn(TFormKind kind, const TOrganisationSettings &settings);
};

} // namespace Quorvel::Issuing
