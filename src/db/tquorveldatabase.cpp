/*
 * Passes database requests on to the module and form counts to the usage counters, so that callers
 * see one interface. Both objects belong to the caller and must outlive this one. SetServer has to
 * reach both, because the counters keep a connection of their own.
 */
#include "tquorveldatabase.h"

#include "tquorveldm.h"
#include "tusagecounters.h"

#include <stdexcept>

namespace Quorvel::Db {

using Quorvel::Issuing::TFormKind;

TQuorvelDatabase::TQuorvelDatabase(TQuorvelDM &module, TUsageCounters *counters)
    : module_(module), counters_(counters)
{
}

void TQuorvelDatabase::SetServer(const QString &server, const QString &database)
{
    module_.SetServer(server, database);
    // Without counters only the module is switched, and lookups and catalogues work as before.
    if (counters_)
        counters_->SetDatabase(server, database);
}

bool TQuorvelDatabase::ConnectInstitute()
{
    return module_.ConnectInstitute();
}

bool TQuorvelDatabase::OpenLocalDatabase()
{
    return module_.OpenLocalDatabase();
}

void TQuorvelDatabase::CloseAll()
{
    module_.CloseAll();
}

TCatalogueLists TQuorvelDatabase::LoadCatalogueLists()
{
    return module_.LoadCatalogues();
}

TUser TQuorvelDatabase::FindMember(const QString &nameID, const QString &surname)
{
    return module_.FindMember(nameID, surname);
}

TUser TQuorvelDatabase::FindSupervisor(const QString &nameID)
{
    return module_.FindSupervisor(nameID);
}

bool TQuorvelDatabase::ReadExternalUser(const QString &folder, TUser &user)
{
    return TQuorvelDM::ReadExternalUser(folder, user);
}

Quorvel::Issuing::TOrganisationParameters TQuorvelDatabase::OrganisationParameters()
{
    Quorvel::Issuing::TOrganisationParameters parameters;
    // Each row becomes a name and value pair in the order the module read it.
    for (const TParameter &p : module_.LoadOrganisation())
        parameters.append({p.Name, p.Value});
    return parameters;
}

bool TQuorvelDatabase::BumpCount(TFormKind kind, const QString &formKey)
{
    if (!counters_)
        throw std::logic_error("No counter connection is available.");
    switch (kind) {
    case TFormKind::MS: return counters_->BumpMSCount(formKey);
    case TFormKind::CHN: return counters_->BumpCHNCount(formKey);
    case TFormKind::XPS: return counters_->BumpXPSCount(formKey);
    }
    // Reached only by a value outside the three kinds, since every case above returns.
    throw std::logic_error("Unknown form kind.");
}

} // namespace Quorvel::Db
