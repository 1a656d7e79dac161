/*
 * Answers two independent questions about a form kind: an MS or CHN form has a department even
 * while its mail switch is off.
 */
#include "tmaildecision.h"

#include "torganisationsettings.h"

namespace Quorvel::Issuing {

std::optional<Mail::TDepartment> TMailDecision::Department(TFormKind kind)
{
    switch (kind) {
    case TFormKind::MS: return Mail::TDepartment::MS();
    case TFormKind::CHN: return Mail::TDepartment::CHN();
    case TFormKind::XPS: return std::nullopt;
    }
    // Reached only with a value outside the enumerators, which gets no department.
    return std::nullopt;
}

bool TMailDecision::SwitchOn(TFormKind kind, const TOrganisationSettings &settings)
{
    switch (kind) {
    case TFormKind::MS: return settings.SendMailMS;
    case TFormKind::CHN: return settings.SendMailCHN;
    case TFormKind::XPS: return false;
    }
    return false;
}

} // namespace Quorvel::Issuing
