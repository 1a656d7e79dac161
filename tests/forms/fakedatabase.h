/*
 * Hands out a set of callbacks that each append an entry to one shared list and then answer from
 * public fields. A test sets the fields, passes Steps() to the window and compares the list
 * afterwards. The callbacks hold a pointer to this object and read the fields when called, so
 * fields may still be changed after Steps(), but the object must outlive the callbacks and stay
 * where it is.
 */
#pragma once

#include "tdatabasesteps.h"

#include <QStringList>

// Records the database steps the main window runs, in order, and answers
// them as configured. The database module itself is a separate library; the
// window's start-up is tested against its operations.
struct FakeDatabase
{
    QStringList calls;
    bool connectResult = true;
    bool localResult = true;
    bool setServerThrows = false;
    Quorvel::TUser member;
    // Optional; runs after SetServer is recorded and before it may throw, so a test can look at
    // the state at that moment.
    std::function<void()> onSetServer;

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

    TDatabaseSteps Steps()
    {
        TDatabaseSteps s;
        s.SetServer = [this](const QString &server, const QString &database) {
            calls << QStringLiteral("SetServer(%1,%2)").arg(server, database);
            if (onSetServer)
                onSetServer();
            if (setServerThrows)
                throw std::runtime_error("user-control connection refused");
        };
        s.ConnectInstitute = [this] { calls << QStringLiteral("ConnectInstitute"); return connectResult; };
        s.OpenLocalDatabase = [this] { calls << QStringLiteral("OpenLocalDatabase"); return localResult; };
        s.LoadCatalogueLists = [this] { calls << QStringLiteral("LoadCatalogueLists"); };
        s.CloseAll = [this] { calls << QStringLiteral("CloseAll"); };
        // Both comparisons ignore case, but only the surname is trimmed: "1ab" with " demo " finds
        // the member, "1AB " does not. ID -1 reports that nobody was found.
        s.FindMember = [this](const QString &nameID, const QString &surname) {
            calls << QStringLiteral("FindMember(%1,%2)").arg(nameID, surname);
            Quorvel::TUser user;
            user.ID = -1;
            if (nameID.compare(member.NameID, Qt::CaseInsensitive) == 0
                && surname.trimmed().compare(member.Surname, Qt::CaseInsensitive) == 0)
                user = member;
            return user;
        };
        // Unlike FindMember this compares exactly, so "1ab" gives ID -1.
        s.FindSupervisor = [this](const QString &nameID) {
            calls << QStringLiteral("FindSupervisor(%1)").arg(nameID);
            Quorvel::TUser none;
            none.ID = -1;
            return nameID == member.NameID ? member : none;
        };
        // Always succeeds with the member's data under ID 0 instead of 17; the folder is neither
        // used nor recorded.
        s.ReadExternalUser = [this](const QString &folder, Quorvel::TUser &user) {
            calls << QStringLiteral("ReadExternalUser");
            Q_UNUSED(folder);
            user = member;
            user.ID = 0;
            return true;
        };
        return s;
    }
};
