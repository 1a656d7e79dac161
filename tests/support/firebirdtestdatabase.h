#pragma once

#include "tdatabasesettings.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// A private copy of the fixture's template database that a test may change
// freely, with the module's settings pointed at it and a connection of the
// test account (which may change rows) for preparing data.
class FirebirdTestDatabase
{
public:
    FirebirdTestDatabase();
    ~FirebirdTestDatabase();

    // Empty when the fixture is there, else what is missing.
    const QString &Problem() const { return problem_; }
    const QString &Path() const { return path_; }
    const QString &Server() const { return server_; }
    // Site settings with the database replaced by the private copy.
    Quorvel::Db::TDatabaseSettings Settings() const;

    // Runs a statement as the test account and commits.
    void Exec(const QString &sql, const QVariantMap &parameters = {});
    QVariant Scalar(const QString &sql, const QVariantMap &parameters = {});
    // Runs a statement as the given account; returns the error text (empty on success).
    QString TryAs(const QString &user, const QString &password, const QString &sql);
    // A further connection of the test account, e.g. to hold a row locked
    // the way another workstation would. Remove it with QSqlDatabase::removeDatabase.
    QSqlDatabase OpenAsTestAccount(const QString &connectionName) const;
    // Runs a shell command as the server's administrator (isql-fb and the
    // scripts read ISC_USER and ISC_PASSWORD); $1 is this database as
    // server:path, $2… are the arguments. Returns the output when the command
    // fails or takes longer than the time-out, else an empty text.
    QString RunAsAdministrator(const QString &command, const QStringList &arguments = {},
                               int timeoutMs = 120000) const;
    // An isql script run that way.
    QString RunScriptAsAdministrator(const QString &scriptFile, int timeoutMs = 120000) const;

private:
    QString problem_;
    QString path_;
    QString server_;
    QString testUser_;
    QString testPassword_;
    QString connectionName_;
};
