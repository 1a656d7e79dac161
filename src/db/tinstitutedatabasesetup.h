#pragma once

#include "tadmincredentials.h"
#include "tconnection.h"
#include "tfirebirdtarget.h"
#include "tinstitutelayout.h"
#include "tlayoutdrift.h"

#include <QString>

#include <functional>

namespace Quorvel::Db {

// Builds, upgrades and inspects an institute database as the Firebird
// administrator: the database itself, the program's accounts on the server
// and everything of TInstituteLayout in the database. Every wait on the
// server is bounded (the open by the connect time-out, each statement by the
// statement time-out); failures throw DatabaseError with a text for the
// institute's administrator.
class TInstituteDatabaseSetup
{
public:
    TInstituteDatabaseSetup(const TInstituteLayout &layout, const TFirebirdTarget &target,
                            const TAdminCredentials &admin, int connectTimeoutSeconds, int statementTimeoutSeconds);

    // A new, empty database (page size 8192, UTF-8); fails when it exists.
    void CreateDatabase();
    // Removes the database again (after a failed create); errors are ignored.
    void DropDatabase();

    void Open();
    void Close();

    // The layout's files in the order of a new database; `demo` adds the demo
    // institutes, groups and members.
    void Build(bool demo);
    // Brings the database to the layout: creates what is missing, replaces
    // procedures and triggers of another release, adds missing counter rows,
    // takes away rights that should not be there and gives the missing ones.
    // Rows are never removed. Does nothing for a clean drift.
    void Repair(const TLayoutDrift &drift);
    TLayoutDrift Drift();

    bool AccountExists(const QString &name);
    // Creates the account or, when it exists, gives it the new password.
    void SetAccountPassword(const QString &name, const QString &password);

    // Empty when the administrator may change the database's layout (owns it
    // or is SYSDBA), else why not.
    QString OwnerProblem();

    // Whether `user` logs on to the target with `password`: empty when it
    // does, else the server's answer.
    QString LogonProblem(const QString &user, const QString &password) const;

    static QString GeneratePassword();

private:
    // A call of the client library without a connection (create, drop),
    // bounded by the time-outs.
    QString watchedCall(const std::function<QString()> &call);
    void exec(const QString &statement);
    void runFile(const QString &file);
    QVariant scalar(const QString &sql);
    QString createStatement() const;

    const TInstituteLayout &layout_;
    TFirebirdTarget target_;
    TAdminCredentials admin_;
    int connectTimeoutSeconds_;
    int statementTimeoutSeconds_;
    TConnection connection_;
};

} // namespace Quorvel::Db
