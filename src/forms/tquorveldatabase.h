#pragma once

#include "iquorveldatabase.h"

namespace Quorvel {
class TDBEditData;
class TQuorvelDM;
}

// The database operations on the institute's database module, with the
// usage counters of the member editor's connection.
class TQuorvelDatabase : public IQuorvelDatabase
{
public:
    // `counters` may be null where nothing is counted (external use, tests).
    TQuorvelDatabase(Quorvel::TQuorvelDM &module, Quorvel::TDBEditData *counters);

    void SetServer(const QString &server, const QString &database) override;
    bool ConnectInstitute() override;
    bool OpenLocalDatabase() override;
    void CloseAll() override;
    Quorvel::TCatalogueLists LoadCatalogueLists() override;
    Quorvel::TUser FindMember(const QString &nameID, const QString &surname) override;
    Quorvel::TUser FindSupervisor(const QString &nameID) override;
    bool ReadExternalUser(const QString &folder, Quorvel::TUser &user) override;
    Quorvel::Issuing::TOrganisationParameters OrganisationParameters() override;
    void BumpCount(Quorvel::Issuing::TFormKind kind) override;

    void SetCounters(Quorvel::TDBEditData *counters) { counters_ = counters; }

private:
    Quorvel::TQuorvelDM &module_;
    Quorvel::TDBEditData *counters_;
};
