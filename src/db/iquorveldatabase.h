#pragma once

#include "iformcounter.h"
#include "tcataloguelists.h"
#include "tformdata.h"
#include "tuser.h"

#include <QString>

namespace Quorvel::Db {

// The database operations the main window, its tabs and the issuing of
// forms use: connections, catalogues, members, the organisation parameters
// and the usage counters (the form counter of issuing). Errors propagate as
// exceptions.
class IQuorvelDatabase : public Quorvel::Issuing::IFormCounter
{
public:
    virtual ~IQuorvelDatabase() = default;

    virtual void SetServer(const QString &server, const QString &database) = 0;
    virtual bool ConnectInstitute() = 0;
    virtual bool OpenLocalDatabase() = 0;
    virtual void CloseAll() = 0;
    virtual TCatalogueLists LoadCatalogueLists() = 0;

    virtual TUser FindMember(const QString &nameID, const QString &surname) = 0;
    virtual TUser FindSupervisor(const QString &nameID) = 0;
    // The external user's file in `folder`; false when it is missing or its digest does not match.
    virtual bool ReadExternalUser(const QString &folder, TUser &user) = 0;

    // Read anew on every call.
    virtual Quorvel::Issuing::TOrganisationParameters OrganisationParameters() = 0;
};

} // namespace Quorvel::Db
