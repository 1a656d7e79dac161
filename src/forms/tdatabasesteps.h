#pragma once

#include "tuser.h"

#include <QString>
#include <functional>

// The database module's operations the main window's start-up and logon run.
// The application fills them from its database module; a step that is not
// filled in is reported as unavailable when start-up reaches it.
struct TDatabaseSteps
{
    std::function<void(const QString &server, const QString &database)> SetServer;
    std::function<bool()> ConnectInstitute;
    std::function<bool()> OpenLocalDatabase;
    std::function<void()> LoadCatalogueLists;
    std::function<void()> CloseAll;
    std::function<Quorvel::TUser(const QString &nameID, const QString &surname)> FindMember;
    std::function<Quorvel::TUser(const QString &nameID)> FindSupervisor;
    std::function<bool(const QString &folder, Quorvel::TUser &user)> ReadExternalUser;
};
