/*
 * Lets a test decide how each database step turns out and read back afterwards what was asked for.
 * An operation first adds its name to the shared call list and then answers from public fields,
 * which the test sets beforehand. One stored member serves all the user lookups. The class itself
 * enforces no order of calls; a test checks that on the list.
 */
#pragma once

#include "iquorveldatabase.h"

#include <QStringList>
#include <functional>
#include <stdexcept>

// Records the database operations the main window runs, in order, and
// answers them as configured. The database module itself is a separate
// library; the window's start-up is tested against its operations.
class FakeDatabase : public Quorvel::Db::IQuorvelDatabase
{
public:
    // Entries are plain strings such as "FindMember(1AB,Demo)", with the arguments as they were
    // passed, so a comparison has to match them exactly.
    QStringList calls;
    // The form keys BumpCount was given, in order.
    QStringList countedKeys;
    bool connectResult = true;
    bool localResult = true;
    bool setServerThrows = false;
    Quorvel::Db::TUser member;
    Quorvel::Db::TCatalogueLists catalogues;
    Quorvel::Issuing::TOrganisationParameters parameters;
    // Runs inside SetServer, after the call is recorded and before a configured exception, so a
    // test can look at the state at that very moment.
    std::function<void()> onSetServer;

    // The defaults describe a complete member and successful connections, so a test sets only what
    // it wants to be different.
    FakeDatabase()
    {
        member.Surname = QStringLiteral("Demo");
        member.FirstName = QStringLiteral("Dana");
        member.NameID = QStringLiteral("1AB");
        member.EMail = QStringLiteral("dana.demo@example.org");
        member.Phone = QStringLiteral("4711");
        member.Group = QStringLiteral("ABC");
        member.GroupLong = QStringLiteral("Group ABC");
        member.LastMS = QStringLiteral("2026-11-30");
        member.ID = 17;
    }

    void SetServer(const QString &server, const QString &database) override
    {
        calls << QStringLiteral("SetServer(%1,%2)").arg(server, database);
        if (onSetServer)
            onSetServer();
        // The call is already on the list when this throws, so a refused connection still shows up
        // there.
        if (setServerThrows)
            throw std::runtime_error("user-control connection refused");
    }
    bool ConnectInstitute() override
    {
        calls << QStringLiteral("ConnectInstitute");
        return connectResult;
    }
    bool OpenLocalDatabase() override
    {
        calls << QStringLiteral("OpenLocalDatabase");
        return localResult;
    }
    void CloseAll() override { calls << QStringLiteral("CloseAll"); }
    Quorvel::Db::TCatalogueLists LoadCatalogueLists() override
    {
        calls << QStringLiteral("LoadCatalogueLists");
        return catalogues;
    }
    Quorvel::Db::TUser FindMember(const QString &nameID, const QString &surname) override
    {
        calls << QStringLiteral("FindMember(%1,%2)").arg(nameID, surname);
        Quorvel::Db::TUser user;
        // An ID of -1 means that nobody was found.
        user.ID = -1;
        // Both parts must match without regard to case, but only the surname is trimmed: "1ab"
        // with " demo " finds the member, " 1AB" does not.
        if (nameID.compare(member.NameID, Qt::CaseInsensitive) == 0
            && surname.trimmed().compare(member.Surname, Qt::CaseInsensitive) == 0)
            user = member;
        return user;
    }
    Quorvel::Db::TUser FindSupervisor(const QString &nameID) override
    {
        calls << QStringLiteral("FindSupervisor(%1)").arg(nameID);
        Quorvel::Db::TUser none;
        none.ID = -1;
        // Unlike FindMember, this compares the case too, so "1ab" finds nobody here.
        return nameID == member.NameID ? member : none;
    }
    bool ReadExternalUser(const QString &, Quorvel::Db::TUser &user) override
    {
        calls << QStringLiteral("ReadExternalUser");
        user = member;
        // The copy gets ID 0, which differs from the stored member's 17 and from the -1 for nobody
        // found.
        user.ID = 0;
        return true;
    }
    Quorvel::Issuing::TOrganisationParameters OrganisationParameters() override
    {
        calls << QStringLiteral("OrganisationParameters");
        return parameters;
    }
    bool BumpCount(Quorvel::Issuing::TFormKind kind, const QString &formKey) override
    {
        calls << QStringLiteral("BumpCount(%1)").arg(Quorvel::Issuing::FormKindName(kind));
        // The key goes into a list of its own, while the call list holds just the form kind. Both
        // grow in the same step.
        countedKeys << formKey;
        return true;
    }
};
