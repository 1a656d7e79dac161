#pragma once

#include "iquorveldatabase.h"

namespace Quorvel::Db {

class TQuorvelDM;
class TUsageCounters;

// The database operations on the institute's database module, with the
// usage counters, which count through the read-only account on the same
// server and database.
class TQuorvelDatabase : public IQuorvelDatabase
{
public:
    // `counters` may be null where nothing is counted (external use, tests).
    TQuorvelDatabase(TQuorvelDM &module, TUsageCounters *counters);

    void SetServer(const QString &server, const QString &database) override;
    bool ConnectInstitute() override;
    bool OpenLocalDatabase() override;
    void CloseAll() override;
    TCatalogueLists LoadCatalogueLists() override;
    TUser FindMember(const QString &nameID, const QString &surname) override;
    TUser FindSupervisor(const QString &nameID) override;
    bool ReadExternalUser(const QString &folder, TUser &user) override;
    Quorvel::Issuing::TOrganisationParameters OrganisationParameters() override;
    bool BumpCount(Quorvel::Issuing::TFormKind kind, const QString &formKey) override;

    void SetCounters(TUsageCounters *counters) { counters_ = counters; }

private:
    TQuorvelDM &module_;
    TUsageCounters *counters_;
};

} // namespace Quorvel::Db
